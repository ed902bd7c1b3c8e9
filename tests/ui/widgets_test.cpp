// The themed standard widgets: spinner clamping and snapping, slider steps
// and drag notices, text field kinds and limits, labels (wrapping, bounded
// texts of any length, layouts per width), flow rows.

#include "test_env.h"
#include "ui/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// Builds the themed widgets through the Ui factory functions, drives them with simulated keys,
// mouse events and direct calls, and checks the resulting values, signals, sizes, pixels and work
// counters. Fonts and theme are loaded once, before the first test, since sizes and glyphs depend
// on them. A slot ending in _data fills a table, and the slot of the same name without that ending
// then runs once per row, fetching its columns by name. The tests build their own widgets, but
// measurements of label texts are shared across the whole process, so counter checks compare
// against a value read beforehand or use a label's own counter.
class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Ui::load_fonts();
        Ui::make_theme();
    }

    // Typed values are clamped to the range and rounded to the nearest step, with steps counted
    // from the minimum. The maximum stays reachable even when it is not on a step.
    void spinner_clamps_and_snaps_typed_values_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the grid") << 0 << 1000 << 100 << "300" << 300;
        QTest::newRow("snaps down") << 0 << 1000 << 100 << "349" << 300;
        // 350 lies exactly halfway between 300 and 400, and halves go up; 349 in the row above
        // still goes down.
        QTest::newRow("snaps up") << 0 << 1000 << 100 << "350" << 400;
        QTest::newRow("above the maximum") << 0 << 1000 << 100 << "99999" << 1000;
        QTest::newRow("below the minimum") << 1 << 7 << 1 << "0" << 1;
        QTest::newRow("negative typed") << 0 << 50 << 1 << "-20" << 0;
        // The grid here is 5, 15, 25 and so on, not multiples of 10: 22 is 7 away from 15 and 3
        // away from 25, so it becomes 25.
        QTest::newRow("grid starts at the minimum") << 5 << 100 << 10 << "22" << 25;
        // 500 is clamped to 95 and must stay there. Rounding the clamped value to the grid of tens
        // would leave the range with 100 or fall back to 90.
        QTest::newRow("maximum off the grid") << 0 << 95 << 10 << "500" << 95;
        // The grid is 0, 500, 1000, and 1234 is nearer to 1000 than to 1500, so plain rounding
        // after the clamp would lose the maximum.
        QTest::newRow("maximum off the grid, rounding down") << 0 << 1234 << 500 << "9999" << 1234;
        QTest::newRow("maximum off the grid, typed") << 0 << 1234 << 500 << "1234" << 1234;
        // 5000000000 does not fit a 32-bit int, whose largest value is 2147483647, so the typed
        // text has to be clamped before it is narrowed to int.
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
        // With everything selected the first key replaces the shown minimum; otherwise the digits
        // would be added to it.
        spin->selectAll();
        QTest::keyClicks(spin.get(), typed);
        // Return ends the entry, so the value is read after clamping and snapping and not in the
        // middle of typing.
        QTest::keyClick(spin.get(), Qt::Key_Return);
        QCOMPARE(spin->value(), expected);
    }

    void spinner_steps_stay_in_range()
    {
        // Starts at the maximum, so the step up has nowhere to go; the step down from 1 below
        // checks the other end.
        std::unique_ptr<Ui::SpinBox> spin(Ui::spin_box(1, 7, 1, 7));
        spin->stepBy(1);
        QCOMPARE(spin->value(), 7);
        spin->set_value(1);
        spin->stepBy(-1);
        QCOMPARE(spin->value(), 1);
        std::unique_ptr<Ui::SpinBox> market(Ui::spin_box(0, 1000000000, 100, 1050));
        // The starting value is snapped as well: 1050 is halfway between 1000 and 1100 and goes
        // up. The next step therefore leads to 1200, not 1150.
        QCOMPARE(market->value(), 1100);
        market->stepBy(1);
        QCOMPARE(market->value(), 1200);
        // A maximum below the minimum is raised to the minimum.
        std::unique_ptr<Ui::SpinBox> empty(Ui::spin_box(1, 0, 1, 5));
        // The range asked for was 1 to 0 with a value of 5. It becomes 1 to 1, which leaves 1 as
        // the one possible value.
        QCOMPARE(empty->maximum(), 1);
        QCOMPARE(empty->value(), 1);
    }

    void spinner_refuses_letters()
    {
        std::unique_ptr<Ui::SpinBox> spin(Ui::spin_box(0, 100, 1, 42));
        // The selection makes this strict: a letter that got through would replace the 42, so the
        // old value must survive both the keys and Return.
        spin->selectAll();
        QTest::keyClicks(spin.get(), "abc");
        QTest::keyClick(spin.get(), Qt::Key_Return);
        QCOMPARE(spin->value(), 42);
    }

    void slider_moves_only_on_its_step()
    {
        std::unique_ptr<Ui::Slider> s(Ui::slider(0, 100, 10, 43));
        // The starting value is rounded to the step too, 43 to 40.
        QCOMPARE(s->value(), 40);
        QSignalSpy values(s.get(), &QSlider::valueChanged);
        // Sets the position as a drag would, with a value between two steps. 67 must arrive as 70,
        // in a single notice, so that listeners do not see the raw 67 first.
        s->setSliderPosition(67);
        QCOMPARE(s->value(), 70);
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first().first().toInt(), 70);
    }

    // Fixes the order in which a listener hears of a change. A tap on the track reports its new
    // value before drag_started, while a drag that begins on the knob reports drag_started first.
    void slider_tap_changes_before_the_drag_starts()
    {
        QWidget window;
        // The window becomes the parent below and deletes the slider when it goes out of scope, so
        // no smart pointer holds it.
        auto* s = Ui::slider(0, 100, 10, 0);
        s->setParent(&window);
        s->setGeometry(0, 0, 400, Ui::px(44));
        window.resize(400, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList order;
        // Notes with each value whether the slider counted as held down at that moment; this is
        // what tells a change by tap from a change by dragging.
        connect(s, &QSlider::valueChanged, s, [&](int v) {
            order << QStringLiteral("value %1%2").arg(v).arg(s->isSliderDown() ? " dragging" : "");
        });
        connect(s, &Ui::Slider::drag_started, s, [&] { order << QStringLiteral("started"); });
        connect(s, &Ui::Slider::drag_ended, s, [&] { order << QStringLiteral("ended"); });

        // Near the far end of the track: the knob jumps there at once.
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(390, s->height() / 2));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(390, s->height() / 2));
        // The missing " dragging" after "value 100" shows that the jump happened before the slider
        // was marked as held.
        QCOMPARE(order, QStringList({"value 100", "started", "ended"}));

        order.clear();
        // The slider now stands at 100, so the knob rests at the right end with its centre half a
        // knob width, 22 units, from the edge. Pressing there takes hold of the knob without a
        // jump.
        const QPoint knob(s->width() - Ui::px(22), s->height() / 2);
        QTest::mousePress(s, Qt::LeftButton, {}, knob);
        QTest::mouseMove(s, QPoint(200, s->height() / 2));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(200, s->height() / 2));
        QCOMPARE(order.first(), QStringLiteral("started"));
        QCOMPARE(order.last(), QStringLiteral("ended"));
        // The number of steps reported on the way is left open, but at least one value must come
        // between start and end.
        QVERIFY(order.size() >= 3);
        QCOMPARE(s->value() % 10, 0);
        // 200 is the middle of the 400 wide slider, so the value should be near 50. The wide
        // bounds leave room for the knob's width and for where it was gripped.
        QVERIFY(s->value() > 30 && s->value() < 70);
    }

    void slider_knob_image()
    {
        const QImage knob = Ui::slider_knob(Ui::WHITE);
        // The expected size is in image pixels, which puts the centre at (22, 22) and the rim at
        // the top of the middle column at (22, 2).
        QCOMPARE(knob.size(), QSize(44, 44));
        QCOMPARE(knob.pixelColor(22, 22), QColor(255, 255, 255));  // centre
        QCOMPARE(knob.pixelColor(0, 0).alpha(), 0);                 // corner outside
        // The rim, about three pixels inside the edge, is darkened by 0.35.
        const QColor rim = knob.pixelColor(22, 2);
        QCOMPARE(rim.alpha(), 255);
        // Darkening by 0.35 leaves 0.65 of white: 255 * 0.65 = 165.75, rounded to 166.
        QCOMPARE(rim.red(), qRound(255 * 0.65));
    }

    // Enum values and flags travel as int, so the table needs no registered types for them; the
    // test casts the kind back.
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
        // Masking with the expected hints allows the field to carry further ones. For the plain
        // text row the mask is 0, so no hint is demanded there.
        QCOMPARE(int(f->inputMethodHints()) & hints, hints);
        QCOMPARE(f->placeholderText(), QStringLiteral("Platzhalter"));
        QCOMPARE(f->maxLength(), 20);
        QTest::keyClicks(f.get(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        // 26 letters are typed into a field limited to 20, so the last six must be dropped.
        QCOMPARE(f->text().size(), 20);
    }

    // QPlainTextEdit has no length limit of its own, so the text area has to enforce one. It does
    // so when text is inserted and again when the limit is lowered.
    void text_area_cuts_to_its_maximum()
    {
        std::unique_ptr<Ui::TextArea> a(Ui::text_area(QStringLiteral("Was ist passiert?"), 220, 10));
        QSignalSpy changed(a.get(), &QPlainTextEdit::textChanged);
        a->insertPlainText(QStringLiteral("0123456789ABCDEF"));
        QCOMPARE(a->text(), QStringLiteral("0123456789"));
        // Cutting may itself change the text once more, so the count of notices has only a lower
        // bound.
        QVERIFY(changed.size() >= 1);
        a->set_max_length(4);
        // Lowering the limit cuts the text already there at once, without waiting for the next
        // edit.
        QCOMPARE(a->text(), QStringLiteral("0123"));
        a->set_max_length(0);
        a->insertPlainText(QStringLiteral("xyz"));
        // A maximum of 0 means no limit: the 4 characters left from before and the 3 new ones all
        // stay.
        QCOMPARE(a->text().size(), 7);
    }

    void labels_show_plain_text()
    {
        std::unique_ptr<Ui::Label> l(Ui::label(QStringLiteral("<b>Gauner</b>")));
        // Names and messages can contain angle brackets. Plain text format keeps QLabel from
        // guessing that they are markup, which its default automatic format would do.
        QCOMPARE(l->textFormat(), Qt::PlainText);
        std::unique_ptr<Ui::Label> t(Ui::title(QStringLiteral("<i>x</i>")));
        QCOMPARE(t->textFormat(), Qt::PlainText);
        QCOMPARE(t->font().weight(), QFont::Bold);
        QVERIFY(t->font().families().contains(Ui::FONT_TITLE));
        // The text font closes the family list, so characters the title font lacks have something
        // to fall back on.
        QCOMPARE(t->font().families().last(), Ui::FONT_TEXT);
    }

    void wrapping_label_breaks_a_word_that_does_not_fit()
    {
        const QString word = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän");
        std::unique_ptr<Ui::Label> l(Ui::label(word, 26, Ui::TEXT, Qt::AlignLeft, true));
        QVERIFY(l->hasHeightForWidth());
        // A small fixed minimum lets a layout make the label narrower than its longest word; the
        // word is then broken instead of widening the screen.
        QCOMPARE(l->minimumWidth(), Ui::px(40));
        // At 4000 the word fits on one line, so this height is the yardstick for the checks that
        // follow.
        const int one_line = l->heightForWidth(4000);
        const int narrow = l->heightForWidth(120);
        QVERIFY2(narrow >= 3 * one_line, qPrintable(QStringLiteral("%1 vs %2").arg(narrow).arg(one_line)));
        // Words that fit are not broken: two short words on a wide line stay one line.
        std::unique_ptr<Ui::Label> two(Ui::label(QStringLiteral("Erz Silizium"), 26, Ui::TEXT,
                                                 Qt::AlignLeft, true));
        QCOMPARE(two->heightForWidth(4000), one_line);
        // A line break in the text starts a new line, however wide the label.
        std::unique_ptr<Ui::Label> broken(Ui::label(QStringLiteral("Erz\nSilizium"), 26, Ui::TEXT,
                                                    Qt::AlignLeft, true));
        QVERIFY(broken->heightForWidth(4000) >= 2 * one_line);
    }

    // Server and player texts of any length: a label shows a bounded part of
    // them however the text was set, so showing one costs what is shown.
    void long_texts_are_shown_cut_data()
    {
        // The rows cover both modes, one line and wrapping, since each has a limit of its own, and
        // both ways of setting the text.
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("through_qlabel");  // set with QLabel::setText, as a screen holding a QLabel* does
        // This character lies outside the basic plane and takes two UTF-16 units, a high and a low
        // surrogate, so a cut by length can fall between them.
        const QString emoji = QStringLiteral("\U0001F680");
        QTest::newRow("10 MB on one line") << false << QString(10'000'000, QLatin1Char('a')) << false;
        QTest::newRow("planet name of 100 000 set through QLabel")
            << false << QString(100'000, QLatin1Char('W')) << true;
        QTest::newRow("1 MB unbroken word, wrapping") << true << QString(1'000'000, QLatin1Char('a')) << false;
        QTest::newRow("1 MB of words, wrapping set through QLabel")
            << true << QStringLiteral("Erz Silizium ").repeated(80'000) << true;
        // After the leading "x" every high surrogate sits at an odd index, as
        // both limits minus one are.
        QTest::newRow("surrogate pair at the cut, one line") << false << QStringLiteral("x") + emoji.repeated(5000) << false;
        QTest::newRow("surrogate pair at the cut, wrapping") << true << QStringLiteral("x") + emoji.repeated(5000) << false;
    }

    void long_texts_are_shown_cut()
    {
        QFETCH(bool, wrap);
        QFETCH(QString, text);
        QFETCH(bool, through_qlabel);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Created empty, so that the timer below covers setting, laying out and painting the long
        // text but not building the label.
        Ui::Label* label = Ui::label(QString(), 26, Ui::TEXT, Qt::AlignLeft, wrap);
        column->addWidget(label);
        window.setFixedWidth(300);
        // On processor time: a busy machine does not make it slower.
        const TestEnv::CpuTimer timer;
        // QLabel::setText is not virtual, so a call through a QLabel pointer runs QLabel's version
        // whatever Ui::Label declares. The limit has to hold on this path as well.
        if (through_qlabel)
            static_cast<QLabel*>(label)->setText(text);
        else
            label->setText(text);
        window.show();
        QCoreApplication::processEvents();
        // Grabbing forces a real paint inside the timed span, so a slow paint would show in the
        // time even if the window system delivers no paint event.
        const QImage shown = window.grab().toImage();
        const qint64 ms = timer.elapsed();
        QVERIFY(!shown.isNull());
        QCOMPARE(label->text(), text);  // the record keeps the whole text
        const QString cut = label->shown_text();
        const int limit = wrap ? Ui::Label::MAX_WRAPPED : Ui::Label::MAX_LINE;
        QCOMPARE(label->max_length(), limit);
        // The ellipsis comes on top of the limit, hence the one extra character.
        QVERIFY2(cut.size() <= limit + 1, qPrintable(QString::number(cut.size())));
        QVERIFY(cut.endsWith(QChar(0x2026)));
        // Without the ellipsis the shown text must be an untouched beginning of the full one.
        QVERIFY(text.startsWith(cut.chopped(1)));
        // A high surrogate in last place would be half a character. In the surrogate rows a plain
        // cut at the limit would end on one, so the cut has to move back by one unit.
        QVERIFY(!cut.chopped(1).back().isHighSurrogate());
        // Bounded in size: at most a few hundred characters wide on one line,
        // a few thousand characters' worth of lines when wrapping.
        const QFontMetrics fm(label->font());
        if (wrap)
            QVERIFY2(label->heightForWidth(300) < fm.lineSpacing() * 1000, qPrintable(QString::number(label->heightForWidth(300))));
        else
            QVERIFY2(label->sizeHint().width() < fm.horizontalAdvance(QLatin1Char('W')) * 400,
                     qPrintable(QString::number(label->sizeHint().width())));
        QVERIFY2(ms < 2000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }

    void short_texts_are_shown_whole()
    {
        const QString name = QStringLiteral("Neu <b>Terra</b> \U0001F680");
        std::unique_ptr<Ui::Label> line(Ui::title(name));
        QCOMPARE(line->shown_text(), name);
        std::unique_ptr<Ui::Label> wrapped(Ui::label(name, 26, Ui::TEXT, Qt::AlignLeft, true));
        QCOMPARE(wrapped->shown_text(), name);
        // A text exactly as long as the limit is complete and gets no ellipsis.
        QCOMPARE(Ui::cut_text(name, name.size()), name);
        // The limit counts the kept characters: five of them, "Neu <", and then the ellipsis as a
        // sixth.
        QCOMPARE(Ui::cut_text(name, 5), QStringLiteral("Neu <") + QChar(0x2026));
    }

    // A single-line label measures its text itself (once per text and font,
    // shared by every label): it must come to QLabel's own sizes.
    void single_line_label_measures_as_qlabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("indent");
        QTest::addColumn<QMargins>("contents");
        QTest::addColumn<int>("min_width");
        const QMargins none;
        // An indent of -1 is QLabel's default, which lets it work out the indent itself; the row
        // with 7 sets it explicitly.
        QTest::newRow("plain") << "Erzmine" << int(Qt::AlignLeft | Qt::AlignVCenter) << 0 << -1 << none << 0;
        QTest::newRow("empty") << "" << int(Qt::AlignLeft) << 0 << -1 << none << 0;
        QTest::newRow("centred") << "1.234.567 Erz" << int(Qt::AlignCenter) << 0 << -1 << none << 0;
        QTest::newRow("right, top") << "+12/h" << int(Qt::AlignRight | Qt::AlignTop) << 0 << -1 << none << 0;
        QTest::newRow("margin") << "Stufe 12" << int(Qt::AlignLeft) << 3 << -1 << none << 0;
        QTest::newRow("indent") << "Stufe 12" << int(Qt::AlignLeft | Qt::AlignTop) << 0 << 7 << none << 0;
        QTest::newRow("contents margins") << "Werft" << int(Qt::AlignLeft) << 0 << -1 << QMargins(4, 2, 6, 8) << 0;
        QTest::newRow("minimum width") << "ab" << int(Qt::AlignLeft) << 0 << -1 << none << 120;
        // A line without wrapping can still hold a line break, so the measure must cover two lines
        // in height and the wider of them in width.
        QTest::newRow("two lines") << "Erz\nSilizium" << int(Qt::AlignLeft) << 0 << -1 << none << 0;
        QTest::newRow("markup stays text") << "<b>Terra</b> & Co" << int(Qt::AlignLeft) << 0 << -1 << none << 0;
        QTest::newRow("right to left") << QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd") << int(Qt::AlignLeft) << 0
                                       << -1 << none << 0;
    }

    void single_line_label_measures_as_qlabel()
    {
        QFETCH(QString, text);
        QFETCH(int, align);
        QFETCH(int, margin);
        QFETCH(int, indent);
        QFETCH(QMargins, contents);
        QFETCH(int, min_width);
        for (const double size : {19.0, 26.0}) {
            std::unique_ptr<Ui::Label> ours(Ui::label(text, size));
            QLabel theirs;
            // QLabel would otherwise detect markup in the "<b>Terra</b>" row and measure it as
            // rich text.
            theirs.setTextFormat(Qt::PlainText);
            theirs.setText(text);
            theirs.setFont(ours->font());
            // Both labels go through the same setters, so a difference in the hints can only come
            // from how they measure.
            for (QLabel* l : {static_cast<QLabel*>(ours.get()), &theirs}) {
                l->setAlignment(Qt::Alignment(align));
                l->setMargin(margin);
                l->setIndent(indent);
                l->setContentsMargins(contents);
                l->setMinimumWidth(min_width);
            }
            QCOMPARE(ours->sizeHint(), theirs.sizeHint());
            QCOMPARE(ours->minimumSizeHint(), theirs.minimumSizeHint());
            // A second label of the same text takes the shared measure.
            std::unique_ptr<Ui::Label> again(Ui::label(text, size));
            again->setAlignment(Qt::Alignment(align));
            again->setMargin(margin);
            again->setIndent(indent);
            again->setContentsMargins(contents);
            again->setMinimumWidth(min_width);
            // The shared measure belongs to text and font, while margins, indent and minimum width
            // belong to the single label. The hint therefore has to combine the two correctly for
            // a label that did not measure itself.
            QCOMPARE(again->sizeHint(), theirs.sizeHint());
        }
    }

    // Every new label used to shape its text three times for its size hints;
    // a screen shows the same texts on every visit.
    void single_line_text_is_measured_once_per_font()
    {
        // The measures outlive the labels, so the current time makes the text one that has not
        // been measured before in this process.
        const QString text = QStringLiteral("Kosten einmal gemessen %1").arg(QDateTime::currentMSecsSinceEpoch());
        // The counter is static and already includes labels of other tests, so just its growth is
        // checked.
        const int before = Ui::Label::line_measures();
        std::unique_ptr<Ui::Label> first(Ui::label(text, 21));
        (void)first->sizeHint();
        (void)first->minimumSizeHint();
        // Both size hints together cost a single measurement.
        QCOMPARE(Ui::Label::line_measures(), before + 1);
        std::unique_ptr<Ui::Label> second(Ui::label(text, 21));
        (void)second->minimumSizeHint();
        (void)second->sizeHint();
        // Asked in the opposite order, the second label adds none: either hint can be served from
        // the shared measure.
        QCOMPARE(Ui::Label::line_measures(), before + 1);
        QCOMPARE(second->sizeHint(), first->sizeHint());
        std::unique_ptr<Ui::Label> bigger(Ui::label(text, 30));
        (void)bigger->sizeHint();
        // The font is part of the key, so the same text at size 30 is measured once more.
        QCOMPARE(Ui::Label::line_measures(), before + 2);
        QVERIFY(bigger->sizeHint().width() > first->sizeHint().width());
        // A new text in the same label is measured anew.
        first->setText(text + QStringLiteral(" und mehr"));
        QVERIFY(first->sizeHint().width() > second->sizeHint().width());
        // The third measurement is for the longer text. The hints of the other labels asked for in
        // between add nothing.
        QCOMPARE(Ui::Label::line_measures(), before + 3);
    }

    // A cut single-line text takes a painting path of its own (QLabel's would
    // measure the whole text): it must look like QLabel's.
    void cut_line_paints_like_its_shown_text()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // 16 characters repeated 10000 times make 160000, far beyond what a single line shows, and
        // the tags and the & would reveal any treatment as markup or shortcut.
        Ui::Label* cut = Ui::label(QStringLiteral("<b>Gauner</b> & ").repeated(10'000), 26, Ui::GOOD);
        // Gets what the first label shows, ellipsis included, so both should look the same
        // although the first holds the long text.
        Ui::Label* whole = Ui::label(cut->shown_text(), 26, Ui::GOOD);
        column->addWidget(cut);
        column->addWidget(whole);
        window.setFixedWidth(400);
        window.show();
        QCoreApplication::processEvents();
        // Sizes are compared first: images of different size are never equal, and a failure here
        // names the cause more clearly.
        QCOMPARE(cut->sizeHint(), whole->sizeHint());
        QCOMPARE(cut->size(), whole->size());
        QCOMPARE(cut->grab().toImage(), whole->grab().toImage());
    }

    // Layout passes ask a wrapping label for its height at several widths and
    // repaint it; its text is broken into lines once per width, not per pass.
    void wrapping_label_lays_out_once_per_text_and_width()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        const QString text = QStringLiteral("Die Flotte kehrt mit Erz und Silizium zurück. ").repeated(20);
        Ui::Label* label = Ui::label(text, 26, Ui::TEXT, Qt::AlignLeft, true);
        column->addWidget(label);
        window.resize(400, 600);
        window.show();
        QCoreApplication::processEvents();
        // One pass is what a layout round costs: the layout is thrown away and computed again, the
        // label is asked for its hints and height, and it is painted.
        const auto pass = [&] {
            column->invalidate();
            column->activate();
            (void)label->sizeHint();
            (void)label->heightForWidth(label->width());
            (void)label->grab();
        };
        pass();
        // How many widths the layout tries is its own affair, so the count after the first pass
        // serves as the baseline instead of a fixed number.
        const int settled = label->layouts_done();
        QVERIFY(settled > 0);
        for (int i = 0; i < 5; ++i)
            pass();
        QCOMPARE(label->layouts_done(), settled);
        // Back and forth between two window widths: each is broken once.
        window.resize(300, 600);
        QCoreApplication::processEvents();
        pass();
        const int two_widths = label->layouts_done();
        // The new width must cost new line breaking; without this check a counter that stands
        // still would pass everything below.
        QVERIFY(two_widths > settled);
        for (int i = 0; i < 3; ++i) {
            window.resize(400, 600);
            QCoreApplication::processEvents();
            pass();
            window.resize(300, 600);
            QCoreApplication::processEvents();
            pass();
        }
        // Going back to 400 costs nothing either, so the result for one width has to survive the
        // visit to another.
        QCOMPARE(label->layouts_done(), two_widths);
        // The same text set again (another string of equal content) is no new text.
        label->setText(QString(text.constData(), text.size()));
        pass();
        QCOMPARE(label->layouts_done(), two_widths);
    }

    void labels_share_what_measuring_a_text_found()
    {
        // A second label of the same text, font and width is measured without
        // breaking its text again; another font or width is measured anew.
        const QString text = QStringLiteral("Erhöht, wie viel Erz der Planet lagern kann. Noch ein Satz zum Umbrechen.");
        std::unique_ptr<Ui::Label> first(Ui::label(text, 21, Ui::TEXT, Qt::AlignLeft, true));
        std::unique_ptr<Ui::Label> second(Ui::label(text, 21, Ui::TEXT, Qt::AlignLeft, true));
        std::unique_ptr<Ui::Label> bigger(Ui::label(text, 30, Ui::TEXT, Qt::AlignLeft, true));
        // The first label does the breaking and leaves its result for the others.
        const int h = first->heightForWidth(180);
        QCOMPARE(second->heightForWidth(180), h);
        // The height came from what the first label found, so this label has broken no text of its
        // own.
        QCOMPARE(second->layouts_done(), 0);
        QVERIFY(bigger->heightForWidth(180) > h);
        QVERIFY(second->heightForWidth(900) < h);
        // Nobody has asked for 900 yet, so the second label has to break the text itself, once.
        QCOMPARE(second->layouts_done(), 1);
        // What is painted is its own lines, of the same height.
        second->resize(180, h);
        (void)second->grab();
        // Painting needs actual lines, not just a height. Once the label has laid out its own,
        // they must agree with the shared height or text would be cut off.
        QCOMPARE(second->heightForWidth(180), h);
    }

    // Line breaking of one unbreakable run must not grow with the square of
    // its length.
    void long_unbroken_word_lays_out_fast()
    {
        // A wrapping label with a size already set, so the timed part holds just the new text, its
        // height and one paint.
        std::unique_ptr<Ui::Label> label(Ui::label(QString(), 26, Ui::TEXT, Qt::AlignLeft, true));
        label->resize(300, 100);
        // On processor time: a busy machine does not make it slower.
        const TestEnv::CpuTimer timer;
        label->setText(QString(1'000'000, QLatin1Char('m')));
        const int h = label->heightForWidth(300);
        (void)label->grab();
        const qint64 ms = timer.elapsed();
        QVERIFY(h > 0);
        // Work growing with the square of the length would mean about 10^12 steps for a million
        // characters, far beyond this bound.
        QVERIFY2(ms < 500, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }

    void flow_row_wraps_at_the_width()
    {
        QWidget* row = Ui::flow_row(10, 4);
        // Owns the row; the boxes added through its layout become its children and go with it.
        std::unique_ptr<QWidget> owner(row);
        for (int i = 0; i < 5; ++i) {
            auto* w = new QWidget;
            w->setFixedSize(100, 30);
            row->layout()->addWidget(w);
        }
        // Five boxes and four gaps need 5 * 100 + 4 * 10 = 540, so 1000 holds them on one line.
        QCOMPARE(row->layout()->heightForWidth(1000), 30);
        // Two boxes need 210 and a third would make 320, so at 250 the five boxes take three
        // lines: 90 for the boxes and 8 for the gaps, 98 in all.
        QCOMPARE(row->layout()->heightForWidth(250), 3 * 30 + 2 * 4);  // two a line
        row->resize(250, row->layout()->heightForWidth(250));
        row->layout()->activate();
        // The row is never shown, so the boxes are placed by this direct call instead of waiting
        // for layout events.
        row->layout()->setGeometry(row->rect());
        const auto kids = row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // The second box starts after one box and one gap, 100 + 10. The third opens the next line
        // at 30 + 4.
        QCOMPARE(kids[1]->geometry().topLeft(), QPoint(110, 0));
        QCOMPARE(kids[2]->geometry().topLeft(), QPoint(0, 34));
    }

    void switch_toggles()
    {
        std::unique_ptr<Ui::Switch> s(Ui::toggle(false));
        QSignalSpy toggled(s.get(), &QAbstractButton::toggled);
        s->click();
        QVERIFY(s->isChecked());
        // One click must give exactly one notice, since a listener would act on each.
        QCOMPARE(toggled.size(), 1);
    }
};

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
