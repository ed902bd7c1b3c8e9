#pragma once
// The frame of the running game. Top to bottom: the top bar (current planet,
// mail, menu, the four resource chips), the attack alert banner, the content
// area with exactly one screen, and the bottom navigation. Every screen
// switch goes through show_screen. The shell also opens its sheets: the
// planet chooser, the rename sheet, the menu and, once per shell, the
// season-end sheet.

#include "base/json.h"
#include "base/ticker.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"
#include "screens/shell/screen_table.h"
#include "ui/top_view.h"

#include <QPointer>

#include <map>
#include <optional>
#include <vector>

class BarPanel;
class NavTab;
class PlanetView;
class QLabel;
class ResourceChip;
class Snapshot;

namespace Ui {
class Button;
class IconButton;
class Panel;
}

class Shell : public TopView {
    Q_OBJECT
public:
    struct Tab {
        QString screen;
        QString icon;
        QString label;
    };
    // The bottom navigation, left to right.
    static const std::vector<Tab>& TABS();
    // The resource bar writes its chips this often (seconds).
    static constexpr double TICK = 0.25;
    // The screen transition: fade-in, slide and how far below its place a
    // new screen's picture starts (units).
    static constexpr double FADE_SECONDS = 0.22;
    static constexpr double SLIDE_SECONDS = 0.25;
    static constexpr double SLIDE_FROM = 20.0;

    explicit Shell(QWidget* parent = nullptr);
    // With another screen table than SCREENS (tests).
    explicit Shell(ScreenTable screens, QWidget* parent = nullptr);
    ~Shell() override;

    // Shows that screen built anew, with `args` passed to its setup; closes
    // every sheet. A name outside the screen table changes nothing at all.
    void show_screen(const QString& name, const Json& args = Json::object());
    // From any screen but the overview, shows the overview.
    bool go_back() override;
    // A new scale: the bars are built again and the screen rebuilds itself
    // in place, keeping what it holds; open sheets stay.
    void relayout() override;

    // The menu's "Abmelden" and the season end's "Zur Siegerehrung": close
    // every sheet, stop the store, then emit the signal.
    void request_logout();
    void request_reroute();

    // The shell's sheets.
    void _choose_planet();
    void _rename();
    void _open_menu();
    void _season_over();

    // "" while no screen of the table is shown.
    QString screen_name() const { return _screen_name; }
    ScreenBase* screen() const { return _screen; }
    const ScreenTable& screens() const { return _screens; }
    bool ended_shown() const { return _ended_shown; }
    // Top margin of the top bar (units), so that it clears a notch or status bar.
    int _safe_top() const;

signals:
    void logout_requested();
    void reroute_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Backtab follow reading order: top bar, screen, navigation.
    bool focusNextPrevChild(bool next) override;

private:
    void _build_frame();
    QWidget* _build_top_bar();
    QWidget* _build_alert();
    QWidget* _build_navigation();
    void _show(ScreenBase* screen, const QString& name);
    void _place_screen();
    void _cover_screen();
    void _end_transition();
    void _on_changed();
    void _on_frame(double dt);
    void _tick_resources();
    void _write_alert();
    void _sync_tabs();

    ScreenTable _screens;
    QString _screen_name;
    Json _screen_args = Json::object();
    QPointer<ScreenBase> _screen;

    QWidget* _frame = nullptr;
    QWidget* _top_bar = nullptr;
    QWidget* _content = nullptr;
    QWidget* _navigation = nullptr;
    PlanetView* _planet_view = nullptr;
    QLabel* _planet_name = nullptr;
    QLabel* _planet_sub = nullptr;
    Ui::Panel* _mail_badge = nullptr;
    QLabel* _mail_count = nullptr;
    std::map<QString, ResourceChip*> _chips;
    QWidget* _alert = nullptr; // the banner with its margin
    Ui::Button* _alert_button = nullptr;
    std::optional<PlanetState::Incoming> _attack;
    std::map<QString, NavTab*> _tabs;

    Ticker* _bar_ticker = nullptr;
    bool _ended_shown = false;
    // The last look given to the top-bar planet, so a refresh of the same
    // planet does not recompute its surface.
    int _planet_temperature = 40;
    double _planet_seed = 1.0;

    // The running screen transition. The screen sits in its place at once;
    // a stand-in over it shows its picture sliding and fading in.
    double _transition = -1.0; // seconds since it began; < 0 when none
    QPointer<Snapshot> _cover;
    QPixmap _picture;          // taken on the transition's second frame, once laid out
    // The first frame of a switch carries the screen's build and layout; the
    // picture (all but transparent at that moment) waits for the next one.
    bool _picture_waits = false;
    bool _covering = false;    // while the backdrop is being taken
};
