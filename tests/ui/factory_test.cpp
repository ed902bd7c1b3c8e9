// The widget factory: column counts, cost rows, the icon cache, panel limits
// in the wide layout, button styles and the press effect.

#include "screens/shell/layout_button.h"
#include "ui/press_effect.h"
#include "ui/ui.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QTest>

#include <memory>

namespace {

// Restores the shared layout values a test changed.
struct LayoutGuard {
    // These values are global to the Ui functions, so a test that left one changed would alter the
    // results of those after it. Build the guard before the first change.
    bool wide = Ui::wide;
    double width = Ui::content_width;
    double scale = Ui::scale;
    ~LayoutGuard()
    {
        Ui::wide = wide;
        Ui::content_width = width;
        Ui::scale = scale;
    }
};

// Finds the amounts only: the icons in a cost row are not labels, which the count of one in
// cost_row_colours relies on.
QList<QLabel*> amount_labels(QWidget* row)
{
    return row->findChildren<QLabel*>();
}

// A face part painted red. Painted, not filled as an opaque background: the
// parent paints nothing under an opaque child, which a press effect shrinking
// the child would leave to show (the faces of our buttons are transparent).
class RedFace : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 0, 0)); }
};

// The bounding box of the clearly red pixels.
QRect red_extent(const QImage& image)
{
    // A null rectangle united with another gives the other, so the first red pixel sets the
    // extent. Without red the result stays null, with width 0.
    QRect out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Blended edge pixels fall out: half red over black has a red value near 128. The
            // extent can therefore be a pixel or so short, which the callers' tolerance of 2 takes
            // in.
            if (c.red() > 160 && c.green() < 60 && c.blue() < 60)
                out |= QRect(x, y, 1, 1);
        }
    return out;
}

} // namespace

// The tests build widgets through the Ui functions and inspect their properties or grabbed
// pictures. Fonts, theme, icon cache and layout values are shared by all of them, so lookup counts
// are compared with a value taken at the start of the test.
class FactoryTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests, so the widgets they build find the fonts and
    // theme loaded.
    void initTestCase()
    {
        Ui::load_fonts();
        Ui::make_theme();
    }

    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<int>("expected");
        QTest::newRow("default width, default minimum") << 720.0 << 520.0 << 1;
        // 1300 / 520 is 2.5, and only whole columns count.
        QTest::newRow("two and a half minimums") << 1300.0 << 520.0 << 2;
        QTest::newRow("exactly two") << 1040.0 << 520.0 << 2;
        // Five minimums would fit, but the count stops at 4.
        QTest::newRow("five minimums capped") << 2600.0 << 520.0 << 4;
        QTest::newRow("ten minimums capped") << 5200.0 << 520.0 << 4;
        // 300 / 520 rounds down to 0, which is raised to one column.
        QTest::newRow("below the minimum") << 300.0 << 520.0 << 1;
        QTest::newRow("root's layout minimum") << 1300.0 << 420.0 << 3;
        // A minimum of 0 cannot be divided by and falls back to one column, not to the cap of 4.
        QTest::newRow("zero minimum is one column") << 720.0 << 0.0 << 1;
    }

    void columns()
    {
        QFETCH(double, width);
        QFETCH(double, minimum);
        QFETCH(int, expected);
        LayoutGuard guard;
        Ui::content_width = width;
        QCOMPARE(Ui::columns(minimum), expected);
    }

    // The two widths enclose the default: two columns at 1040 need a minimum of at most 520, and
    // one column at 1039 needs more than 519.5.
    void columns_default_minimum_is_520()
    {
        LayoutGuard guard;
        Ui::content_width = 1040.0;
        QCOMPARE(Ui::columns(), 2);
        Ui::content_width = 1039.0;
        QCOMPARE(Ui::columns(), 1);
    }

    void cost_row_colours_data()
    {
        QTest::addColumn<QString>("have");
        QTest::addColumn<QColor>("colour");
        // An empty stock means there is nothing to compare with, so the amount is not marked as
        // short. A stock that has other resources but lacks this one is, as the "ore" row below
        // shows.
        QTest::newRow("no have: normal text") << "{}" << Ui::TEXT;
        QTest::newRow("one short") << R"({"silicon": 499})" << Ui::BAD;
        QTest::newRow("exactly enough") << R"({"silicon": 500})" << Ui::TEXT;
        QTest::newRow("missing resource counts as 0") << R"({"ore": 9999})" << Ui::BAD;
        QTest::newRow("wrong type counts as 0") << R"({"silicon": "viel"})" << Ui::BAD;
    }

    void cost_row_colours()
    {
        QFETCH(QString, have);
        QFETCH(QColor, colour);
        const Json cost = Json::parse(R"({"ore": 0, "silicon": 500})");
        // The row comes without a parent, so the test owns it and frees it here.
        std::unique_ptr<QWidget> row(Ui::cost_row(cost, Json::parse(have.toStdString())));
        const QList<QLabel*> labels = amount_labels(row.get());
        QCOMPARE(labels.size(), 1);  // ore at 0 is skipped
        QCOMPARE(labels[0]->text(), QStringLiteral("500"));
        // The colour is carried by the label's palette, not by markup in its text.
        QCOMPARE(labels[0]->palette().color(QPalette::WindowText), colour);
        // Each icon is named after its resource, which makes it possible to check that a skipped
        // resource leaves no icon behind either.
        QVERIFY(row->findChild<QWidget*>(QStringLiteral("silicon")));
        QVERIFY(!row->findChild<QWidget*>(QStringLiteral("ore")));
    }

    void cost_row_order_and_skips()
    {
        // Of the five entries two remain: energy is left out despite its 50, a negative amount is
        // skipped and so is an unknown name.
        const Json cost = Json::parse(
            R"({"helium": 7, "energy": 50, "ore": 1234, "silicon": -3, "bogus": 9})");
        std::unique_ptr<QWidget> row(Ui::cost_row(cost));
        QStringList shown;
        for (QLabel* l : amount_labels(row.get()))
            shown << l->text();
        // Ore comes before helium, which is neither the order in the text nor alphabetical, so the
        // row follows an order of its own. Thousands are grouped with a dot.
        QCOMPARE(shown, QStringList({"1.234", "7"}));

        // A cost without entries, or one that is not an object, still gives a row widget, just
        // with no amounts in it.
        std::unique_ptr<QWidget> empty(Ui::cost_row(Json::object()));
        QVERIFY(amount_labels(empty.get()).isEmpty());
        std::unique_ptr<QWidget> not_object(Ui::cost_row(Json::parse("[1, 2]")));
        QVERIFY(amount_labels(not_object.get()).isEmpty());
    }

    void missing_icon_is_looked_up_once()
    {
        const QString name = QStringLiteral("nav_does_not_exist");
        const int before = Ui::icon_lookups();
        QVERIFY(Ui::icon(name) == nullptr);
        // At most the folder's list, read once for all names.
        QVERIFY(Ui::icon_lookups() <= before + 1);
        // From here on the count must stand still: the miss itself is remembered, for the second
        // call as well as for the view.
        const int after_first = Ui::icon_lookups();
        QVERIFY(Ui::icon(name) == nullptr);
        std::unique_ptr<Ui::IconView> view(Ui::icon_rect(name, 72.0));
        QCOMPARE(Ui::icon_lookups(), after_first);

        QVERIFY(view->is_empty());
        QCOMPARE(view->minimumSize(), QSize(Ui::px(72), Ui::px(72)));
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The view is not shown and no layout sizes it, so it gets its size by hand before the
        // grab.
        view->resize(view->minimumSize());
        const QImage shot = view->grab().toImage();
        // The plain 72 counts on a layout scale and a device pixel ratio of 1.
        QCOMPARE(shot.size(), QSize(72, 72));
        // Painting an empty view must not search for the icon again.
        QCOMPARE(Ui::icon_lookups(), after_first);
    }

    void shipped_icon_loads_once_and_paints()
    {
        const int before = Ui::icon_lookups();
        QVERIFY(Ui::icon(QStringLiteral("res_ore")) != nullptr);
        QVERIFY(Ui::icon(QStringLiteral("res_ore")) != nullptr);
        QVERIFY(Ui::icon_lookups() <= before + 1);
        const QPixmap pm = Ui::icon_pixmap(QStringLiteral("res_ore"), QSize(32, 32), Ui::BAD);
        QVERIFY(!pm.isNull());
        // Tinting keeps the shape and replaces the colour.
        const QImage img = pm.toImage();
        bool tinted = false;
        // One fully opaque pixel in the exact tint is enough. Soft edges are skipped, since their
        // colour may be rounded by the premultiplied alpha.
        for (int y = 0; y < img.height() && !tinted; ++y)
            for (int x = 0; x < img.width() && !tinted; ++x) {
                const QColor c = img.pixelColor(x, y);
                tinted = c.alpha() == 255 && c.rgb() == Ui::BAD.rgb();
            }
        QVERIFY(tinted);
    }

    void icon_names_cannot_leave_the_icon_folder()
    {
        // A name that climbs out of the folder gives null, just as an unknown icon does.
        QVERIFY(Ui::icon(QStringLiteral("../fonts/OFL")) == nullptr);
        QVERIFY(Ui::icon(QStringLiteral("")) == nullptr);
    }

    void panel_limits_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("want_radius");
        QTest::addColumn<double>("want_margin");
        QTest::newRow("portrait keeps defaults") << false << 20.0 << 18.0 << 20.0 << 18.0;
        // Both values are capped at 14, from 20 and 18. The next row lies under the cap and stays
        // as it is.
        QTest::newRow("wide caps defaults") << true << 20.0 << 18.0 << 14.0 << 14.0;
        QTest::newRow("wide keeps a small radius") << true << 10.0 << 8.0 << 10.0 << 8.0;
    }

    void panel_limits()
    {
        QFETCH(bool, wide);
        QFETCH(double, radius);
        QFETCH(double, margin);
        QFETCH(double, want_radius);
        QFETCH(double, want_margin);
        LayoutGuard guard;
        // Set before the panel is built, because the box is expected to hold the limited values
        // from the start.
        Ui::wide = wide;
        std::unique_ptr<Ui::Panel> p(Ui::panel(Ui::GLASS, radius, margin));
        QCOMPARE(p->box().radius, want_radius);
        QCOMPARE(p->box().margin, QMarginsF(want_margin, want_margin, want_margin, want_margin));
        QCOMPARE(p->box().border, Ui::BORDER);
        QCOMPARE(p->box().border_width, 1.0);
    }

    void panel_default_is_glass_20_18()
    {
        LayoutGuard guard;
        // In the wide layout the defaults would come out as 14 and 14.
        Ui::wide = false;
        std::unique_ptr<Ui::Panel> p(Ui::panel());
        QCOMPARE(p->box().fill, Ui::GLASS);
        QCOMPARE(p->box().radius, 20.0);
        QCOMPARE(p->box().margin.left(), 18.0);
    }

    void unknown_button_style_paints_like_primary()
    {
        // Without text only the box is painted, and the fixed size makes the pictures comparable
        // pixel by pixel.
        auto paint = [](const QString& style) {
            std::unique_ptr<Ui::Button> b(Ui::button(QString(), style));
            b->setFixedSize(200, 76);
            return b->grab().toImage();
        };
        const QImage primary = paint(QStringLiteral("primary"));
        QCOMPARE(paint(QStringLiteral("gibt es nicht")), primary);
        QCOMPARE(paint(QString()), primary);
        // The comparison can tell styles apart.
        QVERIFY(paint(QStringLiteral("secondary")) != primary);
        // The middle of the 200 by 76 button, away from border and rounded corners, shows the
        // plain fill.
        const QColor centre = primary.pixelColor(100, 38);
        QCOMPARE(centre.rgb(), Ui::darkened(Ui::ACCENT, 0.15).rgb());
    }

    void button_states_pick_their_boxes()
    {
        std::unique_ptr<Ui::Button> b(Ui::button(QStringLiteral("Los"), QStringLiteral("good")));
        QCOMPARE(b->minimumHeight(), Ui::px(76));
        QCOMPARE(b->current_box(), Ui::GOOD_BUTTON.normal);
        // setDown changes the state without a mouse event, so the box can be read while the button
        // is held.
        b->setDown(true);
        // good keeps the theme's pressed look
        QCOMPARE(b->current_box(), Ui::PRIMARY_BUTTON.pressed);
        b->setDown(false);
        b->setEnabled(false);
        // The disabled look is shared with primary too, so only the normal box is particular to
        // this style.
        QCOMPARE(b->current_box(), Ui::PRIMARY_BUTTON.disabled);
    }

    // A button's text may carry a name from the server (the attack alert
    // names the attacker): any length is cut to a line's worth.
    void button_text_of_any_length_is_cut()
    {
        QWidget window;
        auto* b = Ui::button(QStringLiteral("x"));
        b->setParent(&window);
        const QString name = QStringLiteral("Angriff von ") + QString(1'000'000, QLatin1Char('W'));
        // QAbstractButton::setText is not virtual, so this call goes past any setText of
        // Ui::Button. The cut has to hold for text set that way as well.
        static_cast<QAbstractButton*>(b)->setText(name);
        window.show();
        (void)window.grab();
        // Only what is painted is cut; text() still returns the whole name.
        QCOMPARE(b->text(), name);
        // The extra character is the ellipsis put after the cut.
        QCOMPARE(b->shown_text().size(), Ui::Label::MAX_LINE + 1);
        QVERIFY(b->shown_text().endsWith(QChar(0x2026)));
        // The size hint has to follow the cut text too, or a million characters would stretch the
        // layout around the button.
        QVERIFY(b->sizeHint().width() < QFontMetrics(b->font()).horizontalAdvance(QLatin1Char('W')) * 400);
        b->setText(QStringLiteral("Bauen"));
        QCOMPARE(b->shown_text(), QStringLiteral("Bauen"));
    }

    void press_fx_plays_only_on_a_shown_child_widget()
    {
        std::unique_ptr<Ui::Button> b(Ui::button(QStringLiteral("Bauen")));
        Ui::press_fx(b.get());
        QVERIFY(!b->graphicsEffect());
        QVERIFY(b->findChildren<QAbstractAnimation*>().isEmpty());
        // A press before the button is shown plays nothing either.
        QTest::mousePress(b.get(), Qt::LeftButton);
        QTest::mouseRelease(b.get(), Qt::LeftButton);
        QVERIFY(!b->graphicsEffect());
        QVERIFY(b->findChildren<QAbstractAnimation*>().isEmpty());
        // Null is accepted and does nothing.
        Ui::press_fx(nullptr);
        QWidget window;
        window.show();
        Ui::press_fx(&window);  // a window would scale as a whole
        QVERIFY(!window.graphicsEffect());
        QVERIFY(window.findChildren<QAbstractAnimation*>().isEmpty());
        // A fade running on the widget is kept, not replaced.
        auto* faded = Ui::button(QStringLiteral("Los"));
        faded->setParent(&window);
        faded->show();
        // A widget owns its effect and deletes it when another is set, so a press that installed
        // its own would destroy the fade in mid-run.
        auto* fade = new QGraphicsOpacityEffect;
        faded->setGraphicsEffect(fade);
        Ui::press_fx(faded);
        QCOMPARE(faded->graphicsEffect(), fade);
    }

    void press_fx_shrinks_settles_and_leaves_no_effect()
    {
        QWidget window;
        auto* b = Ui::button(QStringLiteral("Bauen"));
        // The button becomes a child before the window is shown, so it is shown along with it and
        // press_fx will play.
        b->setParent(&window);
        window.show();
        Ui::press_fx(b);
        auto* group = b->findChild<QSequentialAnimationGroup*>();
        QVERIFY(group);
        QCOMPARE(group->totalDuration(), 180);
        auto* effect = qobject_cast<Ui::PressEffect*>(b->graphicsEffect());
        QVERIFY(effect);
        // Paused, the animation no longer follows real time, and setCurrentTime puts it at an
        // exact moment.
        group->pause();
        group->setCurrentTime(60);
        // At 60 of 180 ms the button is at its smallest; by 120 ms it is growing back.
        QVERIFY(qAbs(effect->scale() - 0.94) < 1e-9);
        group->setCurrentTime(120);
        QVERIFY(effect->scale() > 0.94);
        // A second press restarts the effect instead of stacking another.
        Ui::press_fx(b);
        // No event loop has run since the press, so an old group merely scheduled for deletion
        // would still be counted.
        QCOMPARE(b->findChildren<QSequentialAnimationGroup*>().size(), 1);
        QCOMPARE(b->graphicsEffect(), effect);
        QCOMPARE(effect->scale(), 1.0);
        // The restart may have replaced the group, so the old pointer is not used again.
        group = b->findChild<QSequentialAnimationGroup*>();
        group->pause();
        group->setCurrentTime(180);
        QVERIFY(!b->graphicsEffect());  // at rest a widget paints without an effect
    }

    // Composite buttons (a face of child widgets) shrink as a whole: the
    // children are drawn scaled with the box, about the button's centre.
    void press_scales_the_whole_button_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("button with a child") << "button";
        QTest::newRow("layout button") << "layout";
        QTest::newRow("icon button") << "icon";
        QTest::newRow("panel with a child") << "panel";
    }

    void press_scales_the_whole_button()
    {
        QFETCH(QString, kind);
        QWidget window;
        // An opaque black ground keeps red_extent from taking anything but the face for red.
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::black);
        window.setPalette(pal);
        window.resize(400, 300);
        const QColor red(255, 0, 0);
        QWidget* pressed = nullptr;
        // The minimum size matters where a layout places the child; elsewhere setGeometry decides.
        const auto red_child = [](QWidget* parent) {
            auto* child = new RedFace(parent);
            child->setMinimumSize(100, 100);
            return child;
        };
        if (kind == QLatin1String("button")) {
            auto* b = Ui::button(QString(), QStringLiteral("secondary"));
            red_child(b)->setGeometry(50, 50, 100, 100);
            pressed = b;
        } else if (kind == QLatin1String("layout")) {
            auto* b = new LayoutButton;
            auto* face = Ui::hbox(0);
            // The face starts without a parent and gets one when the layout is set on the button.
            face->addWidget(red_child(nullptr));
            b->set_content(face);
            pressed = b;
        } else if (kind == QLatin1String("icon")) {
            // The icon itself is tinted red here, so no extra child is needed.
            pressed = Ui::icon_button(QStringLiteral("nav_planet"), 200, red);
        } else {
            auto* panel = Ui::panel();
            red_child(panel)->setGeometry(50, 50, 100, 100);
            pressed = panel;
        }
        pressed->setParent(&window);
        pressed->setGeometry(100, 50, 200, 200);
        window.show();
        // press_fx ignores a widget that is not shown, so the window has to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage rest = window.grab().toImage();
        const QRect at_rest = red_extent(rest);
        // With no red found, both extents would be empty and the size comparison below would pass
        // without testing anything.
        QVERIFY(at_rest.width() > 40);

        Ui::press_fx(pressed);
        auto* group = pressed->findChild<QSequentialAnimationGroup*>();
        QVERIFY(group);
        group->pause();
        group->setCurrentTime(60);
        const QRect shrunk = red_extent(window.grab().toImage());
        // A face 100 pixels wide should measure 94; the 2 pixels allow for blended edges.
        QVERIFY2(qAbs(shrunk.width() - at_rest.width() * 0.94) <= 2.0 &&
                     qAbs(shrunk.height() - at_rest.height() * 0.94) <= 2.0,
                 qPrintable(QStringLiteral("%1x%2 from %3x%4").arg(shrunk.width()).arg(shrunk.height())
                                .arg(at_rest.width()).arg(at_rest.height())));
        // About the button's centre, not the child's.
        const QPointF centre = QRectF(pressed->geometry()).center();
        // Scaling about the button's centre pulls each point towards it: a face centre 10 pixels
        // off ends up 9.4 off.
        const QPointF expected = centre + (QRectF(at_rest).center() - centre) * 0.94;
        QVERIFY((QRectF(shrunk).center() - expected).manhattanLength() <= 2.0);

        group->setCurrentTime(180);
        QVERIFY(!pressed->graphicsEffect());
        // The whole window must match its picture from before the press, so no trace of the scaled
        // drawing remains.
        QCOMPARE(window.grab().toImage(), rest);
    }

    void badge_and_progress_follow_the_table()
    {
        std::unique_ptr<Ui::Badge> badge(Ui::badge(QStringLiteral("<b>x</b>"), Ui::GOOD));
        // The tags are shown as typed, not read as markup.
        QCOMPARE(badge->label()->textFormat(), Qt::PlainText);
        QCOMPARE(badge->box().radius, 10.0);
        QCOMPARE(badge->box().fill, Ui::at_alpha(Ui::GOOD, 0.22));
        QVERIFY(badge->testAttribute(Qt::WA_TransparentForMouseEvents));

        std::unique_ptr<Ui::ProgressBar> bar(Ui::progress(1.7, Ui::WARN, 13));
        // 1.7 is cut to a full bar.
        QCOMPARE(bar->value(), 1.0);
        // Half of the height 13, rounded down.
        QCOMPARE(bar->fill_box().radius, 6.0);
        QCOMPARE(bar->minimumHeight(), Ui::px(13));
        // Comparisons with NaN are false, so a plain clamp would let it through; the bar has to
        // turn it into 0.
        bar->set_value(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(bar->value(), 0.0);
    }

    void colour_arithmetic()
    {
        const QColor c = Ui::rgba(0.5, 0.2, 1.0, 0.4);
        // Darkening by 0.5 takes half of each colour channel, 0.5 to 0.25, and leaves alpha alone.
        // The tolerance is needed because QColor stores channels as 16-bit integers.
        QVERIFY(qAbs(Ui::darkened(c, 0.5).redF() - 0.25) < 1e-3);
        QVERIFY(qAbs(Ui::darkened(c, 0.5).alphaF() - 0.4) < 1e-3);
        // Lightening covers a share of the way to 1: 0.2 + 0.8 * 0.5 = 0.6. A channel already at 1
        // stays there.
        QVERIFY(qAbs(Ui::lightened(c, 0.5).greenF() - 0.6) < 1e-3);
        QVERIFY(qAbs(Ui::lightened(c, 0.5).blueF() - 1.0) < 1e-3);
        // A negative amount darkens: 0.5 becomes 0.25.
        QVERIFY(qAbs(Ui::lightened(c, -0.5).redF() - 0.25) < 1e-3);
        // The alpha is replaced, not multiplied, which would give 0.36.
        QVERIFY(qAbs(Ui::at_alpha(c, 0.9).alphaF() - 0.9) < 1e-3);
        QVERIFY(qAbs(Ui::at_alpha(c, 0.9).redF() - 0.5) < 1e-3);
    }
};

QTEST_MAIN(FactoryTest)
#include "factory_test.moc"
