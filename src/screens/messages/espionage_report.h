#pragma once
// The espionage report view, built into an espionage message's sheet from
// its `data`: the spied planet and its owner, its stock, and what the probes
// got to see — ships, defence, buildings, research, each either listed or
// marked as not recognised (more probes or espionage research would see it).

#include "base/json.h"

#include <QString>

#include <array>

class QWidget;

namespace EspionageReport {

struct Section {
    const char* key; // of the report
    QString heading;
    QString prefix;  // of the names in the translation table
};
// In the order shown.
const std::array<Section, 4>& SECTIONS();

// Whether the view is built for that data: an object holding a `report` object.
bool shows(const Json& data);
// Null when `shows` is false.
QWidget* view(const Json& data);

} // namespace EspionageReport
