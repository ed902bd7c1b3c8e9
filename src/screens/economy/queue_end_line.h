#pragma once
// The line on a queue panel that says when the queue runs empty ("Bauliste
// leer um 14:05"), counted from the jobs' ends in the held state.

#include <QString>

#include <vector>

class ScreenBase;

namespace QueueEndLine {

// Adds the line for `what` ("Bauliste", "Forschung") to the screen's current
// target; nothing when no job gives a moment.
void add(ScreenBase& screen, const QString& what, const std::vector<double>& finishes);

} // namespace QueueEndLine
