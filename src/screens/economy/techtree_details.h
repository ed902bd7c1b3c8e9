#pragma once
// The details sheet of one tech-tree node: what it is and how far the
// player has it, what it needs (met or missing), what it unlocks, and the
// way to the screen where it is built or researched.

#include "widgets/tree_canvas.h"

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

namespace TechTreeDetails {

// Entries of "Schaltet frei" before a "+N weitere" line: a hostile tree
// could make one node the requirement of thousands.
constexpr size_t MAX_UNLOCKS = 60;

struct Unlock {
    const TreeCanvas::Node* node = nullptr;
    int64_t level = 0; // the level of `node`'s requirement on the unlocking one
};
// Every node of `all` with a requirement on `node`, in list order, with the
// level that requirement asks for.
std::vector<Unlock> unlocks(const TreeCanvas::Node& node, const TreeCanvas::Nodes& all);

// "Orbitalstation", or the required item's name and " Stufe %d".
QString requirement_text(const TreeCanvas::Requirement& need);

// Where a kind is built or researched and the button's word for it; empty
// for a kind no screen knows.
struct Destination {
    QString screen;
    QString label;
};
Destination destination(const QString& kind);

QWidget* content(const TreeCanvas::Node& node, const TreeCanvas::Nodes& all);
// Opens the partial sheet titled with the node's name; returns its content.
QWidget* open(const TreeCanvas::Node& node, const TreeCanvas::Nodes& all);

} // namespace TechTreeDetails
