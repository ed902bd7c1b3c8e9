#pragma once
// What the process needs set once, before the first paint, so that a frame
// costs what it paints. Both settings answer costs found in profiles of
// sheet openings and screen switches, paid outside the painting code.
//
// Threads: the raster engine cuts every fill taller than about a hundred
// lines into bands of 64 and hands them to the global thread pool, one
// wake-up of a sleeping thread per band, while the painting thread waits. A
// sheet's slide paints a few window-sized pictures and fills per frame; with
// a pool as wide as the machine that was hundreds of wake-ups a second (a
// sheet's frame cost 1.4 frames of CPU on a loaded machine, 0.4 with one
// pool thread). One thread does the small bands as fast without the storm.
// Whatever else needs a worker thread takes a pool of its own, so a long job
// never holds up a paint.
//
// Memory: a snapshot (a sheet's backdrop, a screen's picture) is a
// window-sized image, megabytes, made and dropped with every transition. The
// allocator handed each one fresh pages from the system and gave them back
// when it went, so every picture paid a page fault per 4 KiB before a pixel
// was drawn (the energy menu's opening swung between 0.5 and 3 frames with
// how busy the machine was). Blocks up to PICTURE_BYTES now come from the
// heap, and freed ones stay there for the next picture.

#include <cstddef>

namespace Ui {

constexpr int PAINT_THREADS = 1;
// Larger than a window-sized picture of a desktop window (1600×900: 5.8 MB).
constexpr std::size_t PICTURE_BYTES = 16u << 20;

// Limits the global thread pool to PAINT_THREADS and keeps picture-sized
// blocks in the heap (where the allocator allows it).
void setup_painting();

} // namespace Ui
