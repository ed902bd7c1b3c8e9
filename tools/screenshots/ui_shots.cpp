// Gallery pages of the theme and widget factory.

#include "shots.h"

#include "ui/ui.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

namespace {

// A page: a vertical list with the screen's outer margins.
QWidget* page(QVBoxLayout** out, double margin = 24)
{
    auto* root = new QWidget;
    auto* col = Ui::vbox(14);
    col->setContentsMargins(Ui::px(margin), Ui::px(margin), Ui::px(margin), Ui::px(margin));
    // The column belongs to the root once it is set as its layout, so `*out` is valid only as long
    // as the root. The root has no parent: each page deletes it after saving.
    root->setLayout(col);
    *out = col;
    return root;
}

QLabel* caption(const QString& text)
{
    return Ui::label(text, 20, Ui::MUTED);
}

// Fakes the look of a state without a mouse: hover by setting the attribute Qt would set itself,
// pressed and disabled through the button's own setters. Any other word, such as "normal", leaves
// the button as it is. The same pointer comes back, so the call fits inside addWidget().
Ui::Button* looking(Ui::Button* b, const QString& state)
{
    if (state == QLatin1String("hover"))
        b->setAttribute(Qt::WA_UnderMouse, true);
    else if (state == QLatin1String("pressed"))
        b->setDown(true);
    else if (state == QLatin1String("disabled"))
        b->setEnabled(false);
    return b;
}

} // namespace

SHOT_PAGE(ui_buttons)
{
    QVBoxLayout* col;
    QWidget* root = page(&col);
    col->addWidget(Ui::title(QStringLiteral("Knöpfe")));
    const QStringList states = {QStringLiteral("normal"), QStringLiteral("hover"),
                                QStringLiteral("pressed"), QStringLiteral("disabled")};
    // The last name, German for "does not exist", matches none of the others in the list; its row
    // shows what Ui::button makes of a style name like that.
    for (const QString& style : {QStringLiteral("primary"), QStringLiteral("secondary"),
                                 QStringLiteral("ghost"), QStringLiteral("good"),
                                 QStringLiteral("danger"), QStringLiteral("gibtsnicht")}) {
        col->addWidget(caption(style));
        auto* row = Ui::hbox(10);
        // The plain button carries a real caption and the other three the name of the state they
        // show, so the picture explains itself.
        for (const QString& state : states)
            row->addWidget(looking(Ui::button(state == QLatin1String("normal") ? QStringLiteral("Bauen")
                                                                                : state,
                                              style, 64),
                                   state));
        col->addLayout(row);
    }
    col->addWidget(caption(QStringLiteral("Symbolknöpfe, Knopf mit Symbol, ausgewählter Umschalter")));
    auto* icons = Ui::hbox(12);
    icons->addWidget(Ui::icon_button(QStringLiteral("nav_menu")));
    icons->addWidget(Ui::icon_button(QStringLiteral("nav_mail"), 64, Ui::ACCENT));
    auto* pressed_icon = Ui::icon_button(QStringLiteral("nav_close"));
    pressed_icon->setDown(true);
    icons->addWidget(pressed_icon);
    auto* with_icon = Ui::button(QStringLiteral("Flotte"), QStringLiteral("secondary"));
    with_icon->set_icon(QStringLiteral("nav_fleet"));
    icons->addWidget(with_icon);
    // The secondary style with only its pressed box exchanged, for toggles that have to show which
    // one is chosen: a darkened accent fill with a lighter border.
    const Ui::ButtonStyle picker = Ui::SECONDARY_BUTTON.with_pressed(
        Ui::box(Ui::darkened(Ui::ACCENT, 0.2), 14, 14, Ui::lightened(Ui::ACCENT, 0.3), 2));
    for (const char* res : {"ore", "silicon"}) {
        auto* toggle = Ui::button(QString(), picker, 64);
        toggle->set_icon(QStringLiteral("res_") + QLatin1String(res), 36, Ui::res_color(QLatin1String(res)));
        // Has to come before setChecked(), which Qt ignores on a button that is not checkable. Ore
        // ends up chosen and silicon not, so both looks stand side by side.
        toggle->setCheckable(true);
        toggle->setChecked(QLatin1String(res) == QLatin1String("ore"));
        icons->addWidget(toggle);
    }
    icons->addStretch(1);
    col->addLayout(icons);
    col->addWidget(caption(QStringLiteral("Volle Breite, Höhe 76")));
    // Added straight to the column and not to a row, so these two take the full width.
    col->addWidget(Ui::button(QStringLiteral("Erforschen: Stufe 4")));
    col->addWidget(Ui::button(QStringLiteral("Letzten Auftrag abbrechen (volle Erstattung)"),
                              QStringLiteral("ghost"), 60));
    col->addStretch(1);
    save_shot(ctx, root, QStringLiteral("ui_buttons"), ctx.portrait);
    delete root;
}

SHOT_PAGE(ui_panels)
{
    QVBoxLayout* col;
    QWidget* root = page(&col);
    col->addWidget(Ui::title(QStringLiteral("Paneele & Abzeichen")));

    Ui::Panel* normal = Ui::panel();
    auto* inside = Ui::vbox();
    normal->setLayout(inside);
    inside->addWidget(Ui::title(QStringLiteral("Erzmine"), 28));
    // The text ends in one very long compound word, which shows how a wrapping label treats a word
    // without a space to break at.
    inside->addWidget(Ui::label(QStringLiteral("Fördert Erz aus der Planetenkruste. Jede Stufe erhöht "
                                               "die Produktion. Donaudampfschifffahrtsgesellschaftskapitänsmütze"),
                                20, Ui::MUTED, Qt::AlignLeft, true));
    auto* badges = Ui::hbox(8);
    badges->addWidget(Ui::badge(QStringLiteral("Stufe 12")));
    badges->addWidget(Ui::badge(QStringLiteral("Station"), QColor(0x7f, 0xe3, 0xff)));
    badges->addWidget(Ui::badge(QStringLiteral("Kopfgeld"), Ui::BAD));
    badges->addWidget(Ui::badge(QStringLiteral("Schutz"), Ui::WARN));
    badges->addWidget(Ui::badge(QStringLiteral("erfüllt"), Ui::GOOD));
    badges->addStretch(1);
    inside->addLayout(badges);
    inside->addWidget(caption(QStringLiteral("Kosten, genug vorhanden")));
    const Json cost = {{"ore", 1200}, {"silicon", 500}, {"helium", 75000}};
    // Each amount is covered: 5000 of 1200 ore, 800 of 500 silicon, 80000 of 75000 helium.
    inside->addWidget(Ui::cost_row(cost, Json{{"ore", 5000}, {"silicon", 800}, {"helium", 80000}}));
    inside->addWidget(caption(QStringLiteral("Kosten, Silizium und Helium fehlen")));
    // Silicon is a single unit short of 500, the tightest miss there is, and helium has no entry
    // in the stock at all, so the row shows both ways of lacking something.
    inside->addWidget(Ui::cost_row(cost, Json{{"ore", 5000}, {"silicon", 499}}));
    inside->addWidget(Ui::progress(0.62));
    col->addWidget(normal);

    Ui::Panel* light = Ui::panel(Ui::GLASS_LIGHT, 16, 12);
    auto* light_col = Ui::vbox(8);
    light->setLayout(light_col);
    light_col->addWidget(Ui::bold(Ui::label(QStringLiteral("GLASS_LIGHT, Radius 16, Rand 12"), 22)));
    // Both ends of the range and a sliver of 2 % are included, where a rounded bar is hardest to
    // draw; only the full bar turns to the good colour.
    for (double v : {0.0, 0.02, 0.35, 1.0})
        light_col->addWidget(Ui::progress(v, v >= 1.0 ? Ui::GOOD : Ui::ACCENT));
    light_col->addWidget(Ui::progress(0.5, Ui::ACCENT2, 20));
    col->addWidget(light);

    // A global switch, turned on just while this one panel is created so that it gets the wide
    // layout's corners and padding. It goes back at once, before the rest of the page is built.
    Ui::wide = true;
    Ui::Panel* wide = Ui::panel();
    Ui::wide = false;
    auto* wide_col = Ui::vbox();
    wide->setLayout(wide_col);
    wide_col->addWidget(Ui::label(QStringLiteral("Breites Layout: Radius 14, Rand 14")));
    col->addWidget(wide);

    col->addWidget(caption(QStringLiteral("Fließzeile")));
    QWidget* flow = Ui::flow_row(12, 4);
    // The badges go in through the flow row's own layout, which is what places them; a child that
    // is merely parented to the row would not be arranged.
    for (const QString& t : {QStringLiteral("Angriff"), QStringLiteral("Transport"),
                             QStringLiteral("Stationieren"), QStringLiteral("Spionage"),
                             QStringLiteral("Kolonisieren"), QStringLiteral("Bergen"),
                             QStringLiteral("Expedition"), QStringLiteral("Anomalie")})
        flow->layout()->addWidget(Ui::badge(t, Ui::ACCENT2, 22));
    col->addWidget(flow);

    col->addWidget(caption(QStringLiteral("Bildlaufbereich (nur der Griff ist sichtbar)")));
    auto* list = new QWidget;
    auto* list_col = Ui::vbox(8);
    list->setLayout(list_col);
    // Twelve lines of size 22 with gaps of 8 need roughly 12 × 22 + 11 × 8 = 352, about twice the
    // height of 180 set below, so there is something to scroll and the handle appears.
    for (int i = 1; i <= 12; ++i)
        list_col->addWidget(Ui::label(QStringLiteral("Eintrag %1").arg(i), 22));
    QScrollArea* area = Ui::scroll_area(list);
    area->setFixedHeight(Ui::px(180));
    col->addWidget(area);
    col->addStretch(1);
    save_shot(ctx, root, QStringLiteral("ui_panels"), ctx.portrait);
    delete root;
}

SHOT_PAGE(ui_fields)
{
    QVBoxLayout* col;
    QWidget* root = page(&col);
    col->addWidget(Ui::title(QStringLiteral("Eingaben")));
    col->addWidget(caption(QStringLiteral("Platzhalter, E-Mail")));
    col->addWidget(Ui::text_field(QStringLiteral("E-Mail-Adresse"), Ui::FieldKind::Email));
    col->addWidget(caption(QStringLiteral("Passwort (maskiert)")));
    auto* password = Ui::text_field(QStringLiteral("Passwort"), Ui::FieldKind::Password);
    password->setText(QStringLiteral("geheim123"));
    col->addWidget(password);
    col->addWidget(caption(QStringLiteral("Fokussiert, höchstens 20 Zeichen")));
    auto* focused = Ui::text_field(QStringLiteral("Planetenname"), Ui::FieldKind::Text, 20);
    // The text has 23 characters, three more than the limit of 20 passed above, and contains tags,
    // so the field shows how it handles both.
    focused->setText(QStringLiteral("Neu-Kolonie <b>fett</b>"));
    col->addWidget(focused);
    col->addWidget(caption(QStringLiteral("Mehrzeilig")));
    col->addWidget(Ui::text_area(QStringLiteral("Was ist passiert bzw. was wünschst du dir?"), 160));
    auto* controls = Ui::hbox(16);
    // Range 0 to one billion in steps of 100, starting at 1000. The spin box and the dropdown have
    // the same stretch and share the row's width.
    auto* spin = Ui::spin_box(0, 1000000000, 100, 1000);
    controls->addWidget(spin, 1);
    controls->addWidget(Ui::dropdown({QStringLiteral("Fehler (Bug)"), QStringLiteral("Idee / Wunsch")}), 1);
    col->addWidget(caption(QStringLiteral("Zahlenfeld (Schritt 100), Auswahl")));
    col->addLayout(controls);
    col->addWidget(caption(QStringLiteral("Schalter: aus, an, gesperrt")));
    auto* switches = Ui::hbox(20);
    switches->addWidget(Ui::toggle(false));
    switches->addWidget(Ui::toggle(true));
    // Switched on before it is locked, so the picture shows a disabled switch that is still on,
    // next to the usable one in the same position.
    auto* locked = Ui::toggle(true);
    locked->setEnabled(false);
    switches->addWidget(locked);
    switches->addStretch(1);
    col->addLayout(switches);
    col->addWidget(caption(QStringLiteral("Schieberegler 40 %, 100 %, gesperrt")));
    col->addWidget(Ui::slider(0, 100, 10, 40));
    col->addWidget(Ui::slider(0, 100, 10, 100));
    auto* off = Ui::slider(0, 100, 10, 70);
    off->setEnabled(false);
    col->addWidget(off);
    col->addStretch(1);
    // Unlike the other pages here, this one is shown before it is saved, because a field gets
    // keyboard focus only in a visible, active window. The attribute must be set before show() to
    // keep the window off the desktop.
    root->setAttribute(Qt::WA_DontShowOnScreen, true);
    root->show();
    root->activateWindow();
    // Tells Qt directly that the root is the active window, without waiting for the window system
    // to agree; the focus set next depends on it.
    QApplication::setActiveWindow(root);
    focused->setFocus(Qt::OtherFocusReason);
    // Puts the cursor inside the first word, after "Neu-Kolon". The events are then processed so
    // that the focus change has reached the field before the picture is taken.
    focused->setCursorPosition(9);
    QApplication::processEvents();
    save_shot(ctx, root, QStringLiteral("ui_fields"), ctx.portrait);
    delete root;
}

SHOT_PAGE(ui_type)
{
    QVBoxLayout* col;
    QWidget* root = page(&col);
    col->addWidget(Ui::title(QStringLiteral("QUELVARN"), 52));
    col->addWidget(Ui::title(QStringLiteral("Titel 34 · Größe & Übersicht")));
    // Each label is created at size 26 and then given a font of the weight it names. The second
    // argument of Ui::font is false for this family and true for the one in the next loop.
    for (int w : {400, 500, 600, 700, 800}) {
        auto* l = Ui::label(QStringLiteral("Exo 2 %1 – Äpfel über Öl: 1.234.567").arg(w), 26);
        l->setFont(Ui::font(w, false, 26));
        col->addWidget(l);
    }
    for (int w : {400, 700, 900}) {
        auto* l = Ui::label(QStringLiteral("ORBITRON %1 – Größe").arg(w), 26);
        l->setFont(Ui::font(w, true, 26));
        col->addWidget(l);
    }
    // The tags and the ampersand should appear in the picture exactly as typed; bold text here
    // would mean that labels interpret markup.
    col->addWidget(Ui::label(QStringLiteral("<b>Kein HTML</b> & keine Formatierung"), 24, Ui::WARN));
    // The duration adds up to 183845 seconds, that is 2 days, 3 hours, 4 minutes and 5 seconds. No
    // unit is zero, so it is visible which of them the formatter keeps.
    col->addWidget(Ui::label(Ui::format_num(12345678, true) + QStringLiteral(" · ") +
                             Ui::format_num(123456, true) + QStringLiteral(" · ") +
                             Ui::signed_num(1234.6) + QStringLiteral(" · ") +
                             Ui::format_duration(2 * 86400 + 3 * 3600 + 4 * 60 + 5),
                             24, Ui::GOOD));
    col->addWidget(caption(QStringLiteral("Symbole (weiß und getönt)")));
    auto* grid = new QGridLayout;
    grid->setSpacing(Ui::px(8));
    // Read from the built-in resources, so a new icon turns up here without a change to this page.
    // Sorting by name keeps the order of the grid the same from run to run.
    const QStringList names = QDir(QStringLiteral(":/assets/icons"))
                                  .entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    int i = 0;
    for (const QString& file : names) {
        // Drops the four characters of ".svg": "res_ore.svg" becomes "res_ore", and mid(4) below
        // takes "ore" from it to look up the colour.
        const QString name = file.chopped(4);
        auto* view = Ui::icon_rect(name, 52);
        // Resource icons get the colour of their resource, navigation icons stay untinted, and the
        // others take a lightened accent.
        if (name.startsWith(QLatin1String("res_")))
            view->set_tint(Ui::res_color(name.mid(4)));
        else if (!name.startsWith(QLatin1String("nav_")))
            view->set_tint(Ui::lightened(Ui::ACCENT, 0.35));
        view->setToolTip(name);
        // Ten icons to a row: number 23 lands in row 2, column 3, both counted from 0.
        grid->addWidget(view, i / 10, i % 10);
        ++i;
    }
    col->addLayout(grid);
    col->addStretch(1);
    save_shot(ctx, root, QStringLiteral("ui_type"), ctx.portrait);
    delete root;
}

SHOT_PAGE(ui_landscape)
{
    // Scale and width are globals that other pages build with as well, so their values are kept
    // here and put back at the end.
    const double old_scale = Ui::scale;
    const double old_width = Ui::content_width;
    Ui::wide = true;
    Ui::scale = 0.8;
    // The width in layout units, not pixels. With the default landscape size that is 1920 / 0.8 =
    // 2400, less 60 for the margin of 30 on each side, so 2340. The scale has to be set first, as
    // it is the divisor.
    Ui::content_width = ctx.landscape.width() / Ui::scale - 60;
    QVBoxLayout* col;
    QWidget* root = page(&col, 30);
    // Asked for only after the three globals are set, so that the title names the number of
    // columns the grid below uses.
    col->addWidget(Ui::title(QStringLiteral("Querformat · %1 Spalten").arg(Ui::columns())));
    auto* grid = new QGridLayout;
    grid->setSpacing(Ui::px(14));
    const QStringList types = {QStringLiteral("oreMine"), QStringLiteral("siliconMine"),
                               QStringLiteral("heliumExtractor"), QStringLiteral("solarPlant"),
                               QStringLiteral("fusionReactor"), QStringLiteral("researchLab")};
    for (int i = 0; i < types.size(); ++i) {
        Ui::Panel* card = Ui::panel();
        auto* row = Ui::hbox(12);
        card->setLayout(row);
        row->addWidget(Ui::icon_rect(types[i], 72));
        auto* text = Ui::vbox(6);
        text->addWidget(Ui::bold(Ui::label(types[i], 24)));
        text->addWidget(Ui::label(QStringLiteral("Stufe %1").arg(i + 3), 20, Ui::MUTED));
        // The stock of 3500 ore covers the first three cards, up to 3000; from the fourth, at
        // 4000, ore is short. Silicon reaches at most 2000 and is covered throughout, so both
        // kinds of row appear.
        text->addWidget(Ui::cost_row(Json{{"ore", 1000 * (i + 1)}, {"silicon", 400 * i}},
                                     Json{{"ore", 3500}, {"silicon", 3500}}, 18));
        // Each third card, the ones with i = 2 and i = 5, gets the danger button.
        text->addWidget(Ui::button(QStringLiteral("Ausbauen"), i % 3 == 2 ? QStringLiteral("danger")
                                                                          : QStringLiteral("primary"),
                                   60));
        row->addLayout(text, 1);
        // Fills the grid row by row. With three columns, for example, card 4 would go to row 1,
        // column 1.
        grid->addWidget(card, i / Ui::columns(), i % Ui::columns());
    }
    col->addLayout(grid);
    col->addStretch(1);
    save_shot(ctx, root, QStringLiteral("ui_landscape"), ctx.landscape);
    // The widgets go while the landscape settings still hold; the globals are reset afterwards, so
    // that a later page of the same run is not built wide or at this scale.
    delete root;
    Ui::wide = false;
    Ui::scale = old_scale;
    Ui::content_width = old_width;
}
