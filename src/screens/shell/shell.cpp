/*
 * Builds the lasting frame of the game, with top bar, attack banner, content area and bottom
 * navigation, and swaps one screen at a time in the middle. Game::changed leads to _on_changed,
 * which fills the bars from the new state, while a ticker rewrites the time-dependent numbers and
 * the countdown in between. Each screen switch runs through show_screen into _show, which puts the
 * real screen in place at once and lays a Snapshot over it, animated by _on_frame until
 * _end_transition removes it. The bars can be deleted and rebuilt by relayout, so the member
 * pointers into them hold only until the next rebuild. The content area and its screen outlive
 * such a rebuild.
 */
#include "screens/shell/shell.h"

#include "base/frame_clock.h"
#include "base/platform.h"
#include "game/api.h"
#include "game/forecast.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"
#include "screens/shell/bar_panel.h"
#include "screens/shell/layout_button.h"
#include "screens/shell/nav_tab.h"
#include "screens/shell/planet_chooser.h"
#include "screens/shell/rename_sheet.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/season_end_sheet.h"
#include "screens/shell/shell_menu.h"
#include "screens/shell/stale_notice.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/snapshot.h"
#include "ui/ui.h"
#include "widgets/energy_menu.h"
#include "widgets/planet_view.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The screen shown at start and the one go_back returns to. It has to be a name in the screen
// table, because show_screen ignores unknown names.
const QString OVERVIEW = QStringLiteral("overview");
const QColor ALERT_FILL = Ui::rgba(0.36, 0.05, 0.08, 0.94);
// The content area's margins (units): left and right, top.
constexpr double CONTENT_SIDE = 14.0;
// Used twice: as the gap above the alert banner and as the gap above the screen, so the spacing
// stays even with or without the banner.
constexpr double CONTENT_TOP = 8.0;

// Temperatures far outside any world would only overflow the planet's maths.
int sane_temperature(int64_t t) { return int(std::clamp<int64_t>(t, -10000, 10000)); }

// Lets a label become narrower than its text. With its normal size hint a long planet name would
// claim its full width and squeeze the mail and menu buttons beside it.
QLabel* clipped(QLabel* label)
{
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

// The button itself has no fill at rest, so the red of the panel around it shows through. Hover
// and press only lay 6 or 10 percent white over that.
Ui::ButtonStyle flat_alert_style()
{
    Ui::Box clear = Ui::box(Ui::CLEAR, 12, 8);
    Ui::ButtonStyle s = Ui::GHOST_BUTTON.with_normal(clear)
                            .with_hover(clear.with_fill(Ui::at_alpha(Ui::WHITE, 0.06)))
                            .with_pressed(clear.with_fill(Ui::at_alpha(Ui::WHITE, 0.10)))
                            .with_text(Ui::WHITE)
                            .with_font_size(22);
    return s;
}

} // namespace

// The order counts twice: _build_navigation lays the tabs out in it, and the constructor hands the
// screen names to the number keys in the same order. Each screen name is looked up in the screen
// table when its tab is pressed.
const std::vector<Shell::Tab>& Shell::TABS()
{
    static const std::vector<Tab> tabs = {
        {QStringLiteral("overview"), QStringLiteral("nav_planet"), QStringLiteral("Planet")},
        {QStringLiteral("buildings"), QStringLiteral("nav_build"), QStringLiteral("Bauen")},
        {QStringLiteral("research"), QStringLiteral("nav_research"), QStringLiteral("Forschung")},
        {QStringLiteral("shipyard"), QStringLiteral("nav_shipyard"), QStringLiteral("Werft")},
        {QStringLiteral("fleet"), QStringLiteral("nav_fleet"), QStringLiteral("Flotte")},
        {QStringLiteral("galaxy"), QStringLiteral("nav_galaxy"), QStringLiteral("Galaxie")},
    };
    return tabs;
}

Shell::Shell(QWidget* parent) : Shell(Screens::SCREENS(), parent) {}

// The order of the steps matters. The outer layout must exist before _build_frame, which adds the
// frame to it, and the frame's labels and chips must exist before _on_changed and the ticker write
// into them.
Shell::Shell(ScreenTable screens, QWidget* parent) : TopView(parent), _screens(std::move(screens))
{
    setObjectName(QStringLiteral("shell"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    _build_frame();
    // Over the bottom of the content area, whichever frame is built.
    new StaleNotice(this, [this] {
        // Worked out anew on each call, in the shell's own coordinates, so it follows the content
        // area when the banner appears or the window changes size. Without a content area the
        // rectangle is empty.
        return _content ? QRect(_content->mapTo(this, QPoint()), _content->size()) : QRect();
    });

    Game& game = Game::instance();
    connect(&game, &Game::changed, this, &Shell::_on_changed);
    connect(&game, &Game::open_screen, this, [this](const QString& name, const Json& args) { show_screen(name, args); });
    // _on_frame returns at once while no transition runs. _show asks the clock for frames and
    // _end_transition gives them up again.
    connect(&FrameClock::instance(), &FrameClock::frame, this, &Shell::_on_frame);
    // Between two states the amounts still grow and the attack still comes closer. Both are
    // computed from the current time, so the tick can rewrite them without a new state.
    _bar_ticker = new Ticker(TICK, this);
    connect(_bar_ticker, &Ticker::tick, this, [this] {
        if (!Game::instance().has_state())
            return;
        _tick_resources();
        _write_alert();
    });
    _bar_ticker->start();
    std::vector<QString> tab_screens;
    for (const Tab& tab : TABS())
        tab_screens.push_back(tab.screen);
    NavTab::add_number_keys(this, tab_screens, [this](const QString& name) { show_screen(name); });
    // The screen comes before the header: showing it closes every sheet,
    // and the header may open the season-end sheet.
    show_screen(OVERVIEW);
    // A state may have been there before the connection above was made, and no signal would
    // announce it again. Without a state this call does nothing.
    _on_changed();
}

Shell::~Shell() = default;

// ---- frame --------------------------------------------------------------------------

void Shell::_build_frame()
{
    // Made without a parent; adding it to the shell's layout at the end of the function gives it
    // one.
    _frame = new QWidget;
    _frame->setObjectName(QStringLiteral("shell_frame"));
    auto* column = Ui::vbox(0);
    _frame->setLayout(column);
    _top_bar = _build_top_bar();
    column->addWidget(_top_bar);
    column->addWidget(_build_alert());
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("shell_content"));
    _content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The screen sits in no layout, so nothing would resize it along with its area. The filter
    // passes each resize on to _place_screen.
    _content->installEventFilter(this);
    column->addWidget(_content, 1);
    _navigation = _build_navigation();
    column->addWidget(_navigation);
    layout()->addWidget(_frame);
}

//   ┌────────────────────────────────────────────────┐
//   │ safe top                                       │
//   │ [planet] name               [mail•] [menu]     │  76 high
//   │          [coords] · °C                         │
//   │ ─ 8 ─                                          │
//   │ [ore] [silicon] [helium] [energy]              │  equal widths
//   │ 10                                             │
//   └──────────────────── 1 px BORDER ───────────────┘
QWidget* Shell::_build_top_bar()
{
    // Also called by relayout, so it replaces the pointers to the planet view, labels, badge and
    // chips. The texts start empty and the badge hidden; _on_changed has to run afterwards to fill
    // them.
    auto* bar = new BarPanel(BarPanel::Edge::Bottom);
    bar->setObjectName(QStringLiteral("top_bar"));
    auto* rows = Ui::vbox(8);
    const int side = Ui::px(CONTENT_SIDE);
    rows->setContentsMargins(side, Ui::px(_safe_top()), side, Ui::px(10));
    bar->setLayout(rows);

    auto* first = Ui::hbox(10);
    auto* planet_button = new LayoutButton;
    planet_button->setObjectName(QStringLiteral("planet_button"));
    planet_button->setAccessibleName(QStringLiteral("Planet wählen"));
    planet_button->setFixedHeight(Ui::px(76));
    // The planet button takes whatever width the two icon buttons leave, instead of asking for the
    // width of its content.
    planet_button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* face = Ui::hbox(12);
    _planet_view = new PlanetView;
    // Starts with the remembered look, so a rebuilt bar shows the right planet at once.
    // _on_changed then finds temperature and seed unchanged and skips its own setup call.
    _planet_view->setup(_planet_temperature, _planet_seed, false, 76);
    _planet_view->spin = 0.12;
    face->addWidget(_planet_view, 0, Qt::AlignVCenter);
    auto* lines = Ui::vbox(0);
    lines->addStretch(1);
    _planet_name = clipped(Ui::title(QString(), 26));
    _planet_name->setObjectName(QStringLiteral("planet_name"));
    lines->addWidget(_planet_name);
    _planet_sub = clipped(Ui::label(QString(), 19, Ui::MUTED));
    _planet_sub->setObjectName(QStringLiteral("planet_sub"));
    lines->addWidget(_planet_sub);
    lines->addStretch(1);
    face->addLayout(lines, 1);
    planet_button->set_content(face);
    connect(planet_button, &QAbstractButton::clicked, this, &Shell::_choose_planet);
    first->addWidget(planet_button, 1);

    Ui::IconButton* mail = Ui::icon_button(QStringLiteral("nav_mail"), 68);
    mail->setObjectName(QStringLiteral("mail_button"));
    connect(mail, &QAbstractButton::clicked, this, [this] { show_screen(QStringLiteral("messages")); });
    // A child of the mail button outside any layout, so it can lie over the icon. _on_changed
    // moves it to the upper right corner.
    _mail_badge = new Ui::Panel(Ui::box(Ui::BAD, 12, 3), mail);
    _mail_badge->setObjectName(QStringLiteral("mail_badge"));
    // Presses on the badge must reach the mail button beneath it.
    _mail_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badge_row = Ui::hbox(0);
    _mail_badge->setLayout(badge_row);
    _mail_count = Ui::bold(Ui::label(QString(), 16, Ui::WHITE, Qt::AlignCenter), 700);
    badge_row->addWidget(_mail_count);
    _mail_badge->setMinimumSize(Ui::px(28), Ui::px(24));
    _mail_badge->hide();
    first->addWidget(mail, 0, Qt::AlignVCenter);

    Ui::IconButton* menu = Ui::icon_button(QStringLiteral("nav_menu"), 68);
    menu->setObjectName(QStringLiteral("menu_button"));
    connect(menu, &QAbstractButton::clicked, this, &Shell::_open_menu);
    first->addWidget(menu, 0, Qt::AlignVCenter);
    rows->addLayout(first);

    auto* chips = Ui::hbox(8);
    // After a rebuild the old entries point to chips that were deleted with the old bar.
    _chips.clear();
    // These keys have to cover Game::RESOURCES and "energy". _tick_resources looks chips up with
    // the map's [] operator, which would yield a null pointer for a key that was not built here.
    for (const char* key : {"ore", "silicon", "helium", "energy"}) {
        auto* chip = new ResourceChip(QString::fromLatin1(key));
        _chips[chip->key()] = chip;
        chips->addWidget(chip, 1);
    }
    // The energy chip answers a press with its press effect and opens the
    // energy menu.
    _chips[QStringLiteral("energy")]->set_pressable(true);
    connect(_chips[QStringLiteral("energy")], &ResourceChip::activated, this, [] { EnergyMenu::open(); });
    rows->addLayout(chips);
    return bar;
}

QWidget* Shell::_build_alert()
{
    // The banner and its margin come and go together.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("alert_banner"));
    _alert = holder;
    auto* margins = Ui::vbox(0);
    const int side = Ui::px(CONTENT_SIDE);
    margins->setContentsMargins(side, Ui::px(CONTENT_TOP), side, 0);
    holder->setLayout(margins);
    auto* panel = new Ui::Panel(Ui::box(ALERT_FILL, 14, 4, Ui::BAD, 1).with_shadow(Ui::at_alpha(Ui::BAD, 0.3), 8));
    auto* inside = Ui::vbox(0);
    panel->setLayout(inside);
    _alert_button = Ui::button(QString(), flat_alert_style(), 56);
    _alert_button->setObjectName(QStringLiteral("alert_button"));
    _alert_button->set_icon(QStringLiteral("nav_alert"), 30, Ui::WHITE);
    connect(_alert_button, &QAbstractButton::clicked, this, [this] { show_screen(QStringLiteral("fleet")); });
    inside->addWidget(_alert_button);
    margins->addWidget(panel);
    // Hidden until _on_changed finds an attack. A hidden holder takes no room in the column, so
    // showing it makes the content area shorter, and the resize that follows places the screen
    // anew.
    holder->setVisible(false);
    return holder;
}

QWidget* Shell::_build_navigation()
{
    auto* nav = new BarPanel(BarPanel::Edge::Top);
    nav->setObjectName(QStringLiteral("navigation"));
    nav->setAccessibleName(QStringLiteral("Navigation"));
    Ui::read_as(nav, QAccessible::PageTabList);
    auto* row = Ui::hbox(2);
    row->setContentsMargins(Ui::px(CONTENT_SIDE / 2), Ui::px(4), Ui::px(CONTENT_SIDE / 2), Ui::px(14));
    nav->setLayout(row);
    // The old pointers belong to a deleted bar after a rebuild. The new tabs start unmarked, so
    // _sync_tabs has to follow.
    _tabs.clear();
    for (const Tab& tab : TABS()) {
        auto* button = new NavTab(tab.screen, tab.icon, tab.label);
        const QString name = tab.screen;
        connect(button, &QAbstractButton::clicked, this, [this, name] { show_screen(name); });
        _tabs[tab.screen] = button;
        row->addWidget(button, 1);
    }
    return nav;
}

// The result is in layout units and the caller scales it with Ui::px. A browser gets a fixed 20
// and a window without a height 24. Otherwise it is the safe area rounded down plus 8, but at
// least 24: an inset of 47.6 gives 47 + 8 = 55, an inset of 10 gives 18 and is raised to 24.
int Shell::_safe_top() const
{
    if (Platform::is_browser())
        return 20;
    const int window_height = window() ? window()->height() : 0;
    if (window_height <= 0)
        return 24;
    // The platform gives the safe area in layout units already.
    return std::max(24, int(std::floor(Platform::safe_area().top())) + 8);
}

void Shell::relayout()
{
    // The bars were sized for the old scale and are built again. The content
    // area and its screen stay: the screen builds itself again at the new
    // scale and keeps its choices, loaded records, typed texts and scroll
    // position, with nothing asked of the server again. Open sheets stay
    // open with what was typed in them; they take the new scale when they
    // are opened next.
    _end_transition();
    auto* column = static_cast<QBoxLayout*>(_frame->layout());
    // Deleted at once and not later, so that only the content area is left in the column. The
    // positions 0 and 1 below and the appended navigation depend on that.
    delete _top_bar;
    delete _alert;
    delete _navigation;
    _top_bar = _build_top_bar();
    column->insertWidget(0, _top_bar);
    column->insertWidget(1, _build_alert());
    _navigation = _build_navigation();
    column->addWidget(_navigation);
    // Shown now, not on the next pass of the event loop: the content area
    // must have its new size before the screen builds into it.
    _top_bar->show();
    _navigation->show();
    _sync_tabs();
    // Fills the new labels and decides whether the banner shows. This has to come before the
    // layouts are activated, because the banner changes the height left for the content area.
    _on_changed();
    layout()->activate();
    column->activate();
    // Called directly as well, since the event filter only reacts to a changed size: the margins
    // depend on the scale even when the content area stays the same.
    _place_screen();
    if (_screen)
        _screen->relayout();
}

// ---- screens ------------------------------------------------------------------------

void Shell::show_screen(const QString& name, const Json& args)
{
    const ScreenEntry* entry = Screens::find(_screens, name);
    if (!entry)
        return;
    Overlay::instance().close_all();
    // Anything but a JSON object is replaced by an empty one, so a screen's setup always receives
    // an object.
    _screen_args = args.is_object() ? args : Json::object();
    ScreenBase* screen = entry->make();
    if (!screen)
        return;
    // The screen gets its arguments before it has a parent or is started; _show does both
    // afterwards.
    screen->setup(_screen_args);
    _show(screen, name);
}

void Shell::_show(ScreenBase* screen, const QString& name)
{
    _screen_name = name;
    _sync_tabs();
    if (_screen) {
        // Hidden right away because deleteLater only acts once control is back in the event loop.
        // Until then the old screen would still lie in the content area. It cannot be deleted
        // here, as the switch may come from a press inside it.
        _screen->hide();
        _screen->deleteLater();
    }
    _screen = screen;
    // Qt hides a widget when its parent changes, so the show() further down is needed.
    screen->setParent(_content);
    screen->start();

    // Fully transparent and a little below its place, then in together.
    _place_screen();
    screen->show();
    _cover_screen();
    _transition = 0.0;
    _picture = QPixmap();
    _picture_waits = true;
    FrameClock::instance().want_frames(this, true);
}

// The stand-in over the new screen: what lies behind it, no picture yet.
void Shell::_cover_screen()
{
    // Taking the backdrop can lead back here through a resize and _place_screen. The flag stops
    // such a nested call.
    if (_covering || !_screen)
        return;
    _covering = true;
    // Hidden while the backdrop is taken: it must not show in it. Taking it
    // may deliver pending resizes, which place the screen anew.
    if (_cover)
        _cover->hide();
    QPixmap backdrop;
    // If the screen was moved while the backdrop was taken, the picture no longer fits its place
    // and is taken again. After three tries the last one is used, so a layout that keeps moving
    // cannot hold up the switch.
    for (int tries = 0; tries < 3 && _screen; ++tries) {
        const QRect at = _screen->geometry();
        backdrop = Snapshot::below(_screen);
        if (_screen && _screen->geometry() == at)
            break;
    }
    _covering = false;
    // The screen is held by a QPointer and may have gone while events were delivered.
    if (!_screen)
        return;
    if (!_cover) {
        _cover = new Snapshot(_content);
        _cover->setObjectName(QStringLiteral("screen_snapshot"));
        // The screen's widgets are not where its picture shows them: presses stay in the stand-in.
        _cover->on_finish = [this] { _end_transition(); };
    }
    _cover->setGeometry(_screen->geometry());
    _cover->set_backdrop(backdrop);
    _cover->set_pictures({});
    _cover->show();
    _cover->raise();
}

void Shell::_end_transition()
{
    _transition = -1.0;
    _picture = QPixmap();
    FrameClock::instance().want_frames(this, false);
    delete _cover.data();
    _cover = nullptr;
}

// A screen without a tab, such as the messages, leaves all tabs unmarked.
void Shell::_sync_tabs()
{
    for (auto& [screen, tab] : _tabs)
        tab->setChecked(screen == _screen_name);
}

void Shell::_place_screen()
{
    if (!_screen)
        return;
    const int side = Ui::px(CONTENT_SIDE);
    const int top = Ui::px(CONTENT_TOP);
    // No margin at the bottom, so the screen reaches down to the navigation. At one pixel per
    // unit, a content area of 400 x 600 gives a screen at (14, 8) with a size of 372 x 592.
    const QRect area = _content->rect().adjusted(side, top, -side, 0);
    _screen->setGeometry(area);
    // The content area changed during a transition: before the first frame
    // only the backdrop is taken, and taken anew; a picture is of the old size.
    if (_cover && !_covering && _cover->geometry() != area) {
        if (_picture.isNull())
            _cover_screen();
        else
            _end_transition();
    }
}

bool Shell::go_back()
{
    if (_screen_name == OVERVIEW)
        return false;
    // Tells whether the switch took place: show_screen keeps the old screen if the name is not in
    // the table or no screen could be made. Then the caller hears false, as it does on the
    // overview itself.
    const ScreenBase* before = _screen;
    show_screen(OVERVIEW);
    return _screen != before;
}

bool Shell::eventFilter(QObject* watched, QEvent* event)
{
    // Only listens: the event goes on to the base class and to the content area as usual.
    if (watched == _content && event->type() == QEvent::Resize)
        _place_screen();
    return TopView::eventFilter(watched, event);
}

bool Shell::focusNextPrevChild(bool next)
{
    return Ui::focus_in_reading_order(this, next) || TopView::focusNextPrevChild(next);
}

// ---- header and ticker --------------------------------------------------------------

void Shell::_on_changed()
{
    Game& game = Game::instance();
    if (!game.has_state())
        return;
    const Json& state = game.state;
    const PlanetState::Planet planet = PlanetState::planet(state);
    const size_t planet_count = PlanetState::planets(state).size();

    _planet_name->setText(planet.name);
    // One pass, so coordinates holding "%2" stay as they came.
    _planet_sub->setText(QStringLiteral("[%1] · %2 °C%3")
                             .arg(planet.coords, QString::number(planet.temperature),
                                  planet_count > 1 ? QStringLiteral("  · %1 Planeten").arg(planet_count) : QString()));
    // Only the drawn planet gets the limited value, the text above shows the state's own. A
    // temperature of 50000 is written as such but drawn as 10000.
    const int temperature = sane_temperature(planet.temperature);
    const double seed = double(planet.id);
    if (temperature != _planet_temperature || seed != _planet_seed) {
        _planet_temperature = temperature;
        _planet_seed = seed;
        _planet_view->setup(temperature, seed, false, 76);
    }

    const int64_t unread = PlanetState::player(state).unread;
    // 99 is still written out, 100 and more become "99+".
    _mail_count->setText(unread >= 100 ? QStringLiteral("99+") : QString::number(unread));
    _mail_badge->setVisible(unread > 0);
    // The size has to follow the new text before the badge is moved, since its width decides the
    // position: a wider badge starts further left and still ends at the button's right edge.
    _mail_badge->adjustSize();
    if (QWidget* mail = _mail_badge->parentWidget())
        _mail_badge->move(mail->width() - _mail_badge->width(), 0);

    // The first attack in the list's order, read once per state: the banner
    // is rewritten four times a second and a state may list thousands.
    _attack.reset();
    for (const PlanetState::Incoming& in : PlanetState::incoming(state))
        if (in.mission == QLatin1String("attack")) {
            _attack = in;
            break;
        }
    // Has to come before _write_alert, which leaves a hidden banner alone.
    _alert->setVisible(_attack.has_value());
    _write_alert();

    if (PlanetState::universe(state).ended() && !_ended_shown) {
        // Set before the sheet opens, so another change arriving meanwhile cannot open a second
        // one.
        _ended_shown = true;
        _season_over();
    }
    _tick_resources();
}

void Shell::_write_alert()
{
    // isHidden asks about the banner's own setting. isVisible would also be false while the shell
    // itself is not shown yet, and the first text would be left out.
    if (_alert->isHidden() || !_attack)
        return;
    const double left = _attack->arrives.at - Api::instance().server_now();
    const QString text = QStringLiteral("Angriff von %1 in %2!").arg(_attack->owner, Ui::format_duration(left));
    // Called on every tick, so an unchanged text is not set again.
    if (_alert_button->text() != text)
        _alert_button->set_text(text);
}

void Shell::_on_frame(double dt)
{
    if (_transition < 0.0 || !_screen || !_cover)
        return;
    if (_picture.isNull()) {
        // The frame that built the screen shows what lies behind it; the
        // fade starts on the next.
        if (std::exchange(_picture_waits, false))
            return;
        Snapshot::finish_inside(_screen);
        // Taking it settles the layouts, which may move the content area.
        const QPixmap picture = Snapshot::take(_screen);
        if (_transition < 0.0 || !_screen || !_cover)
            return;
        // Stored only now. While the picture was being taken _picture was still null, so a resize
        // made _place_screen renew the backdrop instead of ending the transition.
        _picture = picture;
    }
    _transition += dt;
    // The longer of the two times decides, here the slide with 0.25 s. The fade is complete at
    // 0.22 s and stays at 1 for the rest.
    if (_transition >= std::max(FADE_SECONDS, SLIDE_SECONDS)) {
        _end_transition();
        return;
    }
    const double k = std::min(1.0, _transition / SLIDE_SECONDS);
    // Fast at first, then slowing down. At 0.125 s k is 0.5 and eased 0.875, so the picture is
    // still 20 * 0.125 = 2.5 units below its place, with an opacity of 0.125 / 0.22, about 0.57.
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(k);
    const int below = int(std::round(Ui::pxf(SLIDE_FROM) * (1.0 - eased)));
    _cover->set_pictures({{_picture, QPoint(0, below), std::min(1.0, _transition / FADE_SECONDS)}});
}

void Shell::_tick_resources()
{
    const Game& game = Game::instance();
    if (!game.has_state())
        return;
    const Json& state = game.state;
    const PlanetState::ResourceSet now = game.resources_now();
    const PlanetState::ResourceSet capacity = PlanetState::capacity(state);
    const PlanetState::ResourceSet production = PlanetState::production(state);
    for (const std::string_view r : Game::RESOURCES) {
        ResourceChip* chip = _chips[QString::fromLatin1(r.data(), qsizetype(r.size()))];
        const double amount = now.value(r);
        // Reaching the capacity exactly already counts as full; the chip then turns red and says
        // so in place of the hourly rate.
        const bool full = amount >= capacity.value(r);
        chip->set_value(Ui::format_num(amount, true), full ? Ui::BAD : Ui::TEXT);
        const double rate = production.value(r);
        // Zero gets a plus too. A negative rate gets no sign here, as the number brings its own.
        const QString per_hour = (rate >= 0 ? QStringLiteral("+") : QString()) + Ui::format_num(rate, true);
        chip->set_sub(full ? QStringLiteral("Lager voll") : per_hour + QStringLiteral("/h"),
                      Forecast::seconds_until_full(amount, rate, capacity.value(r)),
                      full ? QString() : per_hour + QStringLiteral(" pro Stunde"));
    }
    const PlanetState::Energy energy = PlanetState::energy(state);
    // Both sides are cut to whole numbers before subtracting: 10.2 produced and 9.9 consumed give
    // 10 - 9 = 1, not 0.3.
    const double balance = std::trunc(energy.produced) - std::trunc(energy.consumed);
    ResourceChip* chip = _chips[QStringLiteral("energy")];
    // Only a positive balance gets a plus, and only a negative one turns red. A balance of exactly
    // 0 stays plain.
    chip->set_value((balance > 0 ? QStringLiteral("+") : QString()) + Ui::format_num(balance, true),
                    balance < 0 ? Ui::BAD : Ui::TEXT);
    const QString produced = Ui::format_num(energy.produced, true);
    const QString consumed = Ui::format_num(energy.consumed, true);
    chip->set_sub(QStringLiteral("%1 / %2").arg(produced, consumed), std::nullopt,
                  QStringLiteral("%1 erzeugt, %2 verbraucht").arg(produced, consumed));
}

// ---- sheets and leaving -------------------------------------------------------------

void Shell::_choose_planet() { PlanetChooser::open(this); }
void Shell::_rename() { RenameSheet::open(); }
void Shell::_open_menu() { ShellMenu::open(this); }
void Shell::_season_over() { SeasonEndSheet::open(this); }

// The signal comes last, so whoever receives it finds the sheets closed and the store already told
// to stop.
void Shell::request_logout()
{
    Overlay::instance().close_all();
    Game::instance().stop();
    emit logout_requested();
}

// The same steps as request_logout; only the signal differs, and with it what the receiver does
// next.
void Shell::request_reroute()
{
    Overlay::instance().close_all();
    Game::instance().stop();
    emit reroute_requested();
}
