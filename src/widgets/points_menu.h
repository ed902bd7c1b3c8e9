#pragma once
// The points breakdown: a full bottom sheet that explains the player's score
// — the total and the rank, how it splits over buildings, research, ships and
// defence, and which buildings (per planet), research fields and units bring
// how many points. The server computes the numbers on request; the sheet
// only shows them. Needs no screen: the overview's "Punkte" tile opens it.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace PointsMenu {

struct Category {
    std::string_view key;  // of the points record
    QString caption;
    QColor colour;
};
// In the order shown.
const std::array<Category, 4>& CATEGORIES();

// A hostile record could list any number of planets and entries; a list
// shows this many lines and counts the rest in one "+N weitere" line, and
// at most this many planets get a building list.
constexpr int MAX_LINES = 100;
constexpr int MAX_PLANET_LISTS = 20;

QString points_path(int64_t universe_id);
// "<1" above 0 and below 0.5, else rounded half away from zero and grouped.
QString points_text(double points);
// The share of each category in the four's sum (at least 0.001), in
// category order; a huge or non-finite figure never turns them into NaN.
std::array<double, 4> shares(const std::array<double, 4>& points);
// A share as a whole percent, halves away from zero.
int percent(double share);

// Opens the sheet "Deine Punkte" and asks the server for the current
// universe's points; an answer after the sheet was closed is dropped.
void open();

// The head's bar: one strip per category whose share is above 0, in
// category order, 2 units apart, each as wide as its share.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    struct Strip {
        QColor colour;
        double share;
    };
    explicit ShareBar(const std::array<double, 4>& shares, QWidget* parent = nullptr);

    const std::vector<Strip>& strips() const { return _strips; }
    // Where each strip is painted in a bar of `width` pixels.
    std::vector<QRectF> strip_rects(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Strip> _strips;
};

} // namespace PointsMenu
