#pragma once
// Shared set-up for client tests: a private session file, the Api reset and
// a local clock the test sets; waiting for loopback work; comparing pictures.

#include "base/json.h"

#include <QImage>
#include <QString>

namespace TestEnv {

// Resets Api (token, offsets, live channel), points its session file into a
// fresh temporary folder and fixes the local clock at `now`.
void reset_api(double now = 1'800'000'000.0);
// reset_api, and the game state and the overlay as on a fresh start.
void reset_client(double now = 1'800'000'000.0);
void set_now(double unix_seconds);
double now();
QString session_file();

// The named file of tests/fixtures as a JSON object; an empty object when
// it cannot be read.
Json fixture(const QString& name);

// The ceiling of a wait for loopback work: generous, so that a loaded
// two-core machine passes too. A test waits for the event, never this long.
constexpr int NET_WAIT_MS = 30'000;

// Waits until the client has taken every answer it asked for but `kept`
// (answers the test holds back on purpose) and, with `channel`, until a live
// channel being opened is open or has failed; then lets what those set off
// run. A test that moves FrameClock by hand settles between its steps, so
// that a limit on the moved clock (a request's, a handshake's) never cuts
// work that real time has not finished. False when NET_WAIT_MS passed first.
// A handshake the server never answers does not end: leave `channel` off then.
bool settle(int kept = 0, bool channel = true);

// Seconds of processor time this thread has used: what a piece of work
// cost, however loaded the machine is (the wall clock is not).
double thread_seconds();

// A stopwatch on thread_seconds, for bounds on what a piece of work costs.
struct CpuTimer {
    double began = thread_seconds();
    // Milliseconds of this thread's processor time since it was made.
    qint64 elapsed() const { return qint64(1000.0 * (thread_seconds() - began)); }
};

// The largest difference of one colour channel between two pictures (256
// when their sizes differ).
int largest_difference(const QImage& a, const QImage& b);

} // namespace TestEnv
