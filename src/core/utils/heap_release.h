#pragma once

// Hands memory that the C library's allocator keeps after large, short-lived work back to the system.
//
// The allocator keeps freed memory mapped for later use. After a long list has been decoded on a worker
// (a few tens of megabytes of values, freed on another thread) and turned into records, or after a page
// with its rows and pictures is gone, most of that memory sits free in the allocator's arenas and still
// counts as the process's resident memory. `soon()` returns the free pages of every arena to the system
// (malloc_trim) on a worker of the shared pool, once the current event has been handled, so the work that
// released them has finished; the interface thread does not wait for it. Elsewhere than on glibc, and
// under the address sanitizer, it does nothing.
namespace HeapRelease {
// Once, after the current event; the calls made before it has run are one.
void soon();
} // namespace HeapRelease
