#pragma once
// The podium over the ranking's players: second, first and third place side
// by side on one bottom line, each a glowing block in its metal with the
// place number, the player's name and points above it. A place nobody holds
// keeps its block and number and shows no name.
//
// Painted, not built from labels: three names, three numbers and three boxes
// are cheaper to draw than to lay out, and a name is cut to its column.

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class RankingPodium : public QWidget {
    Q_OBJECT
public:
    // Sizes in units.
    static constexpr double COLUMN_MAX = 210;
    static constexpr double GAP = 18;
    static constexpr double GLOW = 14;
    static constexpr double RADIUS = 14;

    // Who stands on a place, as shown.
    struct Holder {
        QString name;
        QString points;
    };
    struct Column {
        int place = 0;
        double block_height = 0; // units
        QColor colour;
        bool held = false;
        QString name;
        QString points;
    };

    // `top`: the best rows of the list, best first; only the first three count.
    explicit RankingPodium(const std::vector<Holder>& top, QWidget* parent = nullptr);

    // Left to right: second, first, third place.
    const std::array<Column, 3>& columns() const { return _columns; }
    // The name as painted at the widget's width: cut with "…" when too long.
    QString shown_name(int column) const;
    // Where a column's block is painted, in pixels of the widget.
    QRectF block_rect(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _column_width() const;

    std::array<Column, 3> _columns;
};
