#pragma once
// The screens the shell can show, by name, in the shell's order. Only
// screens that exist are listed; `goto` of any other name changes nothing.

#include <QString>

#include <functional>
#include <vector>

class ScreenBase;

struct ScreenEntry {
    QString name;
    std::function<ScreenBase*()> make;
};
using ScreenTable = std::vector<ScreenEntry>;

namespace Screens {

// Builds a screen of type T (the table's factories).
template <class T> ScreenBase* make() { return new T; }

// Adding a screen is one line here and its include in screen_table.cpp.
const ScreenTable& SCREENS();

// The entry of that name, or null.
const ScreenEntry* find(const ScreenTable& table, const QString& name);

} // namespace Screens
