/*
 * Sets two glibc allocator thresholds; where malloc.h does not define them, it does nothing.
 */
#include "platform/controls/PictureMemory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void KeepPictureBuffersInHeap() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
