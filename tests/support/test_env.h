#pragma once
// Shared set-up for client tests: a private session file, the Api reset and
// a local clock the test sets; and comparing pictures.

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

// The largest difference of one colour channel between two pictures (256
// when their sizes differ).
int largest_difference(const QImage& a, const QImage& b);

} // namespace TestEnv
