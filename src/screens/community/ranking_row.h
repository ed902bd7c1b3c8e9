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
    };
    // A governor's or an alliance's row at `position` (from 1) of its list.
    static View player_view(const Json& row, size_t position);
    static View alliance_view(const Json& row, size_t position);

    explicit RankingRow(const View& view, QWidget* parent = nullptr);

    const View& view() const { return _view; }
    QColor place_colour() const;
    int name_weight() const { return _view.me ? 700 : 500; }
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    View _view;
};
