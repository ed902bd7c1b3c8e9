#pragma once
// The honors screen ("honors"): the account's achievements, which last across
// seasons; the one earned title and emblem the player wears beside the name
// in the ranking and the galaxy; and the hall of fame with its records, the
// greatest collectors and the podiums of past seasons.
//
// It loads its own records and does not follow the planet state: the profile
// when created and, once that is answered, the hall of fame. Three tabs
// switch without a request. A choice is saved with a body of exactly one key
// and copied into the held profile only when the server took it; one save is
// on its way at a time, so answers cannot overtake each other and leave the
// screen showing a choice the server does not hold.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct ApiResult;

class HonorsScreen : public ScreenBase {
    Q_OBJECT
public:
    // A hostile server could send thousands of each; every one is a panel or a button.
    static constexpr size_t MAX_ACHIEVEMENTS = 200;
    static constexpr size_t MAX_RECORDS = 50;
    static constexpr size_t MAX_COLLECTORS = 100;
    static constexpr size_t MAX_SEASONS = 50;
    static constexpr size_t MAX_PODIUM = 10;
    static constexpr int EMBLEM_COLUMNS = 5;
    static constexpr double EMBLEM_SIZE = 100.0; // units, square

    // The tabs.
    static inline const QString ACHIEVEMENTS = QStringLiteral("achievements");
    static inline const QString STYLE = QStringLiteral("style");
    static inline const QString HALL = QStringLiteral("hall");

    static QString profile_path();
    static QString hall_path();
    // Day and month of a server time stamp, "05.03."; empty when it cannot be read.
    static QString day_month(const QString& stamp);
    // A podium place's colour: gold for 1 (and below), silver for 2, bronze for 3 and beyond.
    static QColor place_colour(int64_t rank);

    struct Achievement {
        QString name, description, emblem, title;
        bool earned = false;
        QString earned_at;
        QString universe; // empty: none named
        bool has_progress = false;
        double value = 0, goal = 0;
    };
    struct Profile {
        std::vector<Achievement> achievements;
        std::optional<QString> emblem, title; // worn
        size_t earned() const;
    };
    struct Record {
        QString label;
        std::optional<double> value; // none while nobody holds it
        QString name, detail, universe;
    };
    struct Collector {
        QString name, title, emblem;
        int64_t count = 0;
    };
    struct Place {
        int64_t rank = 0;
        QString name, alliance;
        double points = 0;
    };
    struct Season {
        QString name, ended_at;
        std::vector<Place> podium;
    };
    struct Hall {
        std::vector<Record> records;
        std::vector<Collector> collectors;
        int64_t total = 0;
        std::vector<Season> seasons;
    };

    explicit HonorsScreen(QWidget* parent = nullptr);

    const QString& tab() const { return _tab; }
    // Switches the tab and rebuilds from what is held.
    void show_tab(const QString& tab);
    const std::optional<Profile>& profile() const { return _profile; }
    const std::optional<Hall>& hall() const { return _hall; }

    // Saves {key: value} with key "emblem" or "title" and value a text or
    // null. Ignored without a profile or while another save is on its way.
    void save(const QString& key, const Json& value);
    bool saving() const { return _saving; }

protected:
    void build() override;

private:
    void _load_profile();
    void _load_hall();
    void _tabs();
    void _achievements(const Profile& profile);
    void _style(const Profile& profile);
    void _emblem_choices(const Profile& profile);
    void _title_choices(const Profile& profile);
    void _hall_of_fame(const Hall& hall);

    QString _tab;
    std::optional<Profile> _profile;
    std::optional<Hall> _hall;
    bool _saving = false;
};
