#pragma once
// One row of the ranking: the place, a governor's emblem, the name line with
// the alliance tag, the detail line (title, planets, vacation) and the points
// at the right, on a plain panel or, for the viewer's own row, a blue one.
//
// One painted widget per row instead of a panel of labels and layouts: a
// list of 200 rows built from labels spent most of a tab switch laying out
// a thousand widgets, and every line here is a single line cut to its room.

#include "base/json.h"
#include "ui/palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <string>

class RankingRow : public QWidget {
    Q_OBJECT
public:
    // Sizes in units.
    static constexpr double PLACE_WIDTH = 76;
    static constexpr double EMBLEM = 44;
    static constexpr double POINTS_MAX_WIDTH = 260;
    static constexpr QColor OWN_FILL = Ui::rgba(0.1, 0.18, 0.36);

    // What a row shows; equal views make equal rows.
    struct View {
        QString place;
        bool on_podium = false;   // by position, whatever the rank says
        bool emblem_slot = false; // governors' names line up, emblem or not
        QString emblem;           // an icon that exists, or empty
        QString name;
        bool me = false;
        QString detail;
        QString points;

        Json data() const;
        bool operator==(const View&) const = default;
    };
    // One row of a list as the screen keeps it: the record's fields, the
    // texts moved out of the record as they came (UTF-8), so that reading a
    // list of 100 000 rows copies no text and keeps tens of megabytes, not
    // the hundreds its records take. Texts are cut and formatted only for
    // the rows in sight.
    struct Entry {
        std::string name;
        std::string alliance; // a governor's alliance tag
        std::string tag;      // an alliance's own
        std::string title;
        std::string emblem;   // as sent; shown only when the icon exists
        double points = 0.0;
        int64_t rank = 0;
        bool ranked = false;  // "rank" was a number
        int64_t planets = 0;
        int64_t members = 0;
        bool vacation = false;
        bool me = false;
    };
    // A record's fields, read in one pass over its keys; its texts are moved
    // out, so the record is left with empty ones.
    static Entry entry_of(Json& row);
    // A text of an entry as a row shows it: cut to one line.
    static QString text(const std::string& utf8);
    // A governor's or an alliance's row at `position` (from 1) of its list.
    static View player_view(const Entry& row, size_t position);
    static View alliance_view(const Entry& row, size_t position);

    // An empty row, for a list to show rows on.
    RankingRow();
    explicit RankingRow(const View& view, QWidget* parent = nullptr);

    const View& view() const { return _view; }
    // Shows another row on this widget; the same view changes nothing.
    void set_view(const View& view);
    QColor place_colour() const;
    int name_weight() const { return _view.me ? 700 : 500; }
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void _show_view();

    View _view;
};
