#include "support/heap.h"

#include <malloc.h>

namespace zokap::test {

// The C runtime keeps no count, so its heap is walked block by block.
size_t heapInUse() {
  _HEAPINFO block{};
  size_t used = 0;
  while (_heapwalk(&block) == _HEAPOK) {
    if (block._useflag == _USEDENTRY) used += block._size;
  }
  return used;
}

}  // namespace zokap::test
