#include "core/utils/heap_release.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define ZARN_HEAP_SETTINGS 1
#endif

void HeapRelease::configure() {
#ifdef ZARN_HEAP_SETTINGS
    // Set explicitly, the two values stay: glibc no longer moves them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}
