#pragma once
// What the process holds, for runs that must not grow: the bytes the heap
// has handed out (small blocks and mapped ones), and the resident size.

namespace Fuzz {

double heap_mb();
double resident_mb();

} // namespace Fuzz
