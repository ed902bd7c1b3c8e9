#pragma once
// The universe selection: the open universes (seasons) with "Beitreten" or
// "Weiter", the governor name to join under, and the podiums of past seasons.
// Also the way out ("Abmelden") and, for administrators, into the admin area.

#include "base/json.h"
#include "ui/top_view.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QSet>

class QVBoxLayout;

namespace Ui {
class Button;
class Label;
class TextField;
}

class Universe : public TopView {
    Q_OBJECT
public:
    static constexpr int MAX_NAME = 20;
    static constexpr int PODIUM_PLACES = 3;

    explicit Universe(QWidget* parent = nullptr);

    // " · noch %d Tage" with the whole days left until `endsAt` (never below
    // 0), or "" when the universe has no readable end.
    static QString days_part(const Json& universe, double now);
    // "Tempo ×%s · %d Spieler%s".
    static QString info_line(const Json& universe, double now);
    // The colour of a podium line: gold, silver, bronze; any other rank TEXT.
    static QColor medal_colour(int64_t rank);

    void relayout() override;

signals:
    void joined();
    void logout_requested();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class Listing { Loading, Failed, Shown };

    void _build();
    void _fit_column();
    void _load();
    void _load_seasons();
    void _fill_list();
    void _add_seasons();
    QWidget* _universe_panel(const Json& universe);
    QWidget* _season_panel(const Json& season);
    void _join(int64_t id, bool already_joined, Ui::Button* button);
    void _set_error(const QString& text);

    Listing _listing = Listing::Loading;
    Json _universes = Json::array();
    Json _seasons = Json::array();
    QString _error_text;
    // Join requests still out, by universe id, and the buttons of each id (a
    // list may name one id twice, or give several entries no id at all).
    QSet<int64_t> _joining;
    QMultiMap<int64_t, QPointer<Ui::Button>> _join_buttons;

    QVBoxLayout* _column = nullptr;
    QVBoxLayout* _list = nullptr;
    Ui::TextField* _name = nullptr;
    Ui::Label* _error = nullptr;
};
