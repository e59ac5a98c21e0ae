#include "platform/print/allocator.h"

#include <malloc.h>

namespace pv::print {

bool tuneAllocator()
{
#if defined(__GLIBC__)
    // Freed memory goes back to the system only above this much at the top
    // of the heap; a page's buffers stay well below it.
    constexpr int TrimThreshold = 256 * 1024 * 1024;
    // Large blocks come from the heap too, so they are reused rather than
    // mapped and unmapped for each page (32 MB is the largest glibc takes).
    constexpr int MmapThreshold = 32 * 1024 * 1024;
    // Each time the heap grows it grows by this much more, so that the next
    // page's growth is already there. Untouched, it costs no memory.
    constexpr int TopPad = 64 * 1024 * 1024;
    bool ok = mallopt(M_TRIM_THRESHOLD, TrimThreshold) == 1;
    ok = mallopt(M_MMAP_THRESHOLD, MmapThreshold) == 1 && ok;
    ok = mallopt(M_TOP_PAD, TopPad) == 1 && ok;
    return ok;
#else
    return false;
#endif
}

} // namespace pv::print
