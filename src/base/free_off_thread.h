#pragma once
// Drops a large record on a worker thread. Freeing the nodes of an answer
// of 100 000 objects takes tens of milliseconds, frames the interface would
// otherwise stand still for; what was read out of it lives on elsewhere.

#include "base/json.h"

#include <functional>

namespace json {

// Records with fewer elements than this are freed where they are.
constexpr size_t FREE_OFF_THREAD_FROM = 5000;

// Empties `record`, freeing what it held on a worker thread when it is large.
void free_off_thread(Json& record);

// Runs `work` on the one worker thread kept for freeing, not on Qt's global
// pool: painting keeps that pool to itself. Without threads (the browser
// build) or before the application object exists it runs at once.
void run_freeing(std::function<void()> work);

} // namespace json
