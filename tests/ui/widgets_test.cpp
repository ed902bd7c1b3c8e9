// The themed standard widgets: spinner clamping and snapping, slider steps
// and drag notices, text field kinds and limits, wrapping labels, flow rows.

#include "ui/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Ui::load_fonts();
        Ui::make_theme();
    }

    void spinner_clamps_and_snaps_typed_values_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the grid") << 0 << 1000 << 100 << "300" << 300;
        QTest::newRow("snaps down") << 0 << 1000 << 100 << "349" << 300;
        QTest::newRow("snaps up") << 0 << 1000 << 100 << "350" << 400;
        QTest::newRow("above the maximum") << 0 << 1000 << 100 << "99999" << 1000;
        QTest::newRow("below the minimum") << 1 << 7 << 1 << "0" << 1;
        QTest::newRow("negative typed") << 0 << 50 << 1 << "-20" << 0;
        QTest::newRow("grid starts at the minimum") << 5 << 100 << 10 << "22" << 25;
        QTest::newRow("maximum off the grid") << 0 << 95 << 10 << "500" << 95;
        QTest::newRow("billions clamp") << 0 << 1000000000 << 100 << "5000000000" << 1000000000;
    }

    void spinner_clamps_and_snaps_typed_values()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, step);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        std::unique_ptr<Ui::SpinBox> spin(Ui::spin_box(minimum, maximum, step, minimum));
        spin->selectAll();
        QTest::keyClicks(spin.get(), typed);
        QTest::keyClick(spin.get(), Qt::Key_Return);
        QCOMPARE(spin->value(), expected);
    }

    void spinner_steps_stay_in_range()
    {
        std::unique_ptr<Ui::SpinBox> spin(Ui::spin_box(1, 7, 1, 7));
        spin->stepBy(1);
        QCOMPARE(spin->value(), 7);
        spin->set_value(1);
        spin->stepBy(-1);
        QCOMPARE(spin->value(), 1);
        std::unique_ptr<Ui::SpinBox> market(Ui::spin_box(0, 1000000000, 100, 1050));
        QCOMPARE(market->value(), 1100);
        market->stepBy(1);
        QCOMPARE(market->value(), 1200);
        // A maximum below the minimum is raised to the minimum.
        std::unique_ptr<Ui::SpinBox> empty(Ui::spin_box(1, 0, 1, 5));
        QCOMPARE(empty->maximum(), 1);
        QCOMPARE(empty->value(), 1);
    }

    void spinner_refuses_letters()
    {
        std::unique_ptr<Ui::SpinBox> spin(Ui::spin_box(0, 100, 1, 42));
        spin->selectAll();
        QTest::keyClicks(spin.get(), "abc");
        QTest::keyClick(spin.get(), Qt::Key_Return);
        QCOMPARE(spin->value(), 42);
    }

    void slider_moves_only_on_its_step()
    {
        std::unique_ptr<Ui::Slider> s(Ui::slider(0, 100, 10, 43));
        QCOMPARE(s->value(), 40);
        QSignalSpy values(s.get(), &QSlider::valueChanged);
        s->setSliderPosition(67);
        QCOMPARE(s->value(), 70);
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first().first().toInt(), 70);
    }

    void slider_tap_changes_before_the_drag_starts()
    {
        QWidget window;
        auto* s = Ui::slider(0, 100, 10, 0);
        s->setParent(&window);
        s->setGeometry(0, 0, 400, Ui::px(44));
        window.resize(400, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList order;
        connect(s, &QSlider::valueChanged, s, [&](int v) {
            order << QStringLiteral("value %1%2").arg(v).arg(s->isSliderDown() ? " dragging" : "");
        });
        connect(s, &Ui::Slider::drag_started, s, [&] { order << QStringLiteral("started"); });
        connect(s, &Ui::Slider::drag_ended, s, [&] { order << QStringLiteral("ended"); });

        // Near the far end of the track: the knob jumps there at once.
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(390, s->height() / 2));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(390, s->height() / 2));
        QCOMPARE(order, QStringList({"value 100", "started", "ended"}));

        order.clear();
        const QPoint knob(s->width() - Ui::px(22), s->height() / 2);
        QTest::mousePress(s, Qt::LeftButton, {}, knob);
        QTest::mouseMove(s, QPoint(200, s->height() / 2));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(200, s->height() / 2));
        QCOMPARE(order.first(), QStringLiteral("started"));
        QCOMPARE(order.last(), QStringLiteral("ended"));
        QVERIFY(order.size() >= 3);
        QCOMPARE(s->value() % 10, 0);
        QVERIFY(s->value() > 30 && s->value() < 70);
    }

    void slider_knob_image()
    {
        const QImage knob = Ui::slider_knob(Ui::WHITE);
        QCOMPARE(knob.size(), QSize(44, 44));
        QCOMPARE(knob.pixelColor(22, 22), QColor(255, 255, 255));  // centre
        QCOMPARE(knob.pixelColor(0, 0).alpha(), 0);                 // corner outside
        // The rim, about three pixels inside the edge, is darkened by 0.35.
        const QColor rim = knob.pixelColor(22, 2);
        QCOMPARE(rim.alpha(), 255);
        QCOMPARE(rim.red(), qRound(255 * 0.65));
    }

    void text_field_kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("echo");
        QTest::addColumn<int>("hints");
        QTest::newRow("text") << int(Ui::FieldKind::Text) << int(QLineEdit::Normal) << 0;
        QTest::newRow("email") << int(Ui::FieldKind::Email) << int(QLineEdit::Normal)
                               << int(Qt::ImhEmailCharactersOnly);
        QTest::newRow("password") << int(Ui::FieldKind::Password) << int(QLineEdit::Password)
                                  << int(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }

    void text_field_kinds()
    {
        QFETCH(int, kind);
        QFETCH(int, echo);
        QFETCH(int, hints);
        std::unique_ptr<Ui::TextField> f(
            Ui::text_field(QStringLiteral("Platzhalter"), Ui::FieldKind(kind), 20));
        QCOMPARE(int(f->echoMode()), echo);
        QCOMPARE(int(f->inputMethodHints()) & hints, hints);
        QCOMPARE(f->placeholderText(), QStringLiteral("Platzhalter"));
        QCOMPARE(f->maxLength(), 20);
        QTest::keyClicks(f.get(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(f->text().size(), 20);
    }

    void text_area_cuts_to_its_maximum()
    {
        std::unique_ptr<Ui::TextArea> a(Ui::text_area(QStringLiteral("Was ist passiert?"), 220, 10));
        QSignalSpy changed(a.get(), &QPlainTextEdit::textChanged);
        a->insertPlainText(QStringLiteral("0123456789ABCDEF"));
        QCOMPARE(a->text(), QStringLiteral("0123456789"));
        QVERIFY(changed.size() >= 1);
        a->set_max_length(4);
        QCOMPARE(a->text(), QStringLiteral("0123"));
        a->set_max_length(0);
        a->insertPlainText(QStringLiteral("xyz"));
        QCOMPARE(a->text().size(), 7);
    }

    void labels_show_plain_text()
    {
        std::unique_ptr<Ui::Label> l(Ui::label(QStringLiteral("<b>Gauner</b>")));
        QCOMPARE(l->textFormat(), Qt::PlainText);
        std::unique_ptr<Ui::Label> t(Ui::title(QStringLiteral("<i>x</i>")));
        QCOMPARE(t->textFormat(), Qt::PlainText);
        QCOMPARE(t->font().weight(), QFont::Bold);
        QVERIFY(t->font().families().contains(Ui::FONT_TITLE));
        QCOMPARE(t->font().families().last(), Ui::FONT_TEXT);
    }

    void wrapping_label_breaks_a_word_that_does_not_fit()
    {
        const QString word = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän");
        std::unique_ptr<Ui::Label> l(Ui::label(word, 26, Ui::TEXT, Qt::AlignLeft, true));
        QVERIFY(l->hasHeightForWidth());
        QCOMPARE(l->minimumWidth(), Ui::px(40));
        const int one_line = l->heightForWidth(4000);
        const int narrow = l->heightForWidth(120);
        QVERIFY2(narrow >= 3 * one_line, qPrintable(QStringLiteral("%1 vs %2").arg(narrow).arg(one_line)));
        // Words that fit are not broken: two short words on a wide line stay one line.
        std::unique_ptr<Ui::Label> two(Ui::label(QStringLiteral("Erz Silizium"), 26, Ui::TEXT,
                                                 Qt::AlignLeft, true));
        QCOMPARE(two->heightForWidth(4000), one_line);
    }

    void flow_row_wraps_at_the_width()
    {
        QWidget* row = Ui::flow_row(10, 4);
        std::unique_ptr<QWidget> owner(row);
        for (int i = 0; i < 5; ++i) {
            auto* w = new QWidget;
            w->setFixedSize(100, 30);
            row->layout()->addWidget(w);
        }
        QCOMPARE(row->layout()->heightForWidth(1000), 30);
        QCOMPARE(row->layout()->heightForWidth(250), 3 * 30 + 2 * 4);  // two a line
        row->resize(250, row->layout()->heightForWidth(250));
        row->layout()->activate();
        row->layout()->setGeometry(row->rect());
        const auto kids = row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(kids[1]->geometry().topLeft(), QPoint(110, 0));
        QCOMPARE(kids[2]->geometry().topLeft(), QPoint(0, 34));
    }

    void switch_toggles()
    {
        std::unique_ptr<Ui::Switch> s(Ui::toggle(false));
        QSignalSpy toggled(s.get(), &QAbstractButton::toggled);
        s->click();
        QVERIFY(s->isChecked());
        QCOMPARE(toggled.size(), 1);
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
