#include "support/heap.h"

#include <malloc.h>

namespace zokap::test {

// The allocator's own count, over all its arenas; large blocks are mapped apart from them.
size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace zokap::test
