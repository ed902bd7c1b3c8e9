#pragma once
// Feeds mutated server answers to the real client: the planet state through
// the store's refresh, every screen's own records through its requests, live
// messages through the live channel, all over loopback from a scripted
// server, exactly as a server's answers arrive. Each input shows one screen
// of the shell (every registered screen in turn, portrait and landscape),
// presses a few of its buttons (which opens sheets and sends orders whose
// answers are mutated too), and paints the shell and the overlay.
//
// A finding is an exception that escaped, markup rendered from server text,
// or an input that took far too long; a crash ends the process with the
// input's number printed last, so it can be run again alone.

#include "base/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace Fuzz {

struct FuzzOptions {
    uint64_t seed = 1;
    int inputs = 100;
    int first = 0;            // the number of the first input, to run one again
    int max_edits = 4;        // mutations per answer
    double slow_seconds = 30; // an input that takes longer is a finding
    std::function<void(const QString&)> log; // progress lines; silent when empty
};

struct FuzzReport {
    int inputs = 0;
    int requests = 0;          // answers mutated and sent
    QMap<QString, int> answered; // by method and path shape
    bool live_connected = false; // the live channel was up when messages were sent
    int live_messages = 0;
    int presses = 0;
    // The heap after the first tenth of the inputs (caches warm) and at the
    // end: a long run must not grow.
    double heap_warm_mb = 0;
    double heap_end_mb = 0;
    double slowest_seconds = 0;
    QString slowest_input;
    QStringList findings;
};

FuzzReport run_screen_fuzz(const FuzzOptions& options);

} // namespace Fuzz
