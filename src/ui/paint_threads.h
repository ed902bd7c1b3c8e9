#pragma once
// How many threads Qt's raster engine may spread one fill over.
//
// The raster engine cuts every fill taller than about a hundred lines into
// bands of 64 and hands them to the application's global thread pool, one
// wake-up of a sleeping thread per band, while the painting thread waits.
// A sheet's slide paints a few window-sized pictures and fills per frame;
// with a pool as wide as the machine that was hundreds of wake-ups a second
// (a sheet's frame cost 1.4 frames of CPU on a loaded machine, 0.4 with one
// pool thread). The bands are small, so one thread does them at the same
// speed without the storm. Whatever else needs a worker thread gets a pool
// of its own, so a long job never holds up a paint.

namespace Ui {

constexpr int PAINT_THREADS = 1;

// Limits the global thread pool to PAINT_THREADS; once, before the first paint.
void limit_paint_threads();

} // namespace Ui
