#include "platform/memory/freed_blocks.h"

#include <cstdlib>  // says whether this is the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gudgeon {

void keep_freed_blocks() {
#if defined(__GLIBC__)
  // Blocks under 32 MiB come from the heap, not from their own mappings, and up to 64 MiB
  // of freed heap stays mapped: a run's peak stays what it was, the refaults go.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace gudgeon
