#pragma once

// Lets the memory of large, short-lived work (a long list decoded on a worker, a page with its rows and
// pictures) go back to the system as it is freed, without trimming the heaps afterwards.
//
// Left to itself, glibc raises its mapping and trimming thresholds each time the run frees a large
// block, so later large blocks (a reply's body, a list's arrays, pictures) stay in the heaps once freed
// and count as resident memory. `configure()` fixes both: every block of 128 KiB or more is mapped by
// itself and unmapped when freed, and a heap whose free top passes 1 MiB gives it back at once. Small
// blocks freed among blocks still in use stay with the allocator, which hands them out again to the next
// work.
//
// Those are not trimmed (malloc_trim): a trim walks every free block of every arena while it holds that
// arena's lock, the interface thread's arena included, so the interface thread would wait at its next
// allocation for as long as the walk takes (tens of milliseconds on a large heap, up to seconds on a
// fragmented one).
//
// Elsewhere than on glibc, and under the address sanitizer (whose allocator takes the place of glibc's),
// it does nothing.
namespace HeapRelease {
// Once, first thing in main(), before any thread starts.
void configure();
} // namespace HeapRelease
