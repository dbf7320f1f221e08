#include "platform/mappings.h"

#include <sys/mman.h>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

constexpr size_t HUGE_PAGE_BYTES = 2 << 20;

}  // namespace

// Filling a large mapping costs far more in page faults than in stores, so it asks for huge pages. The kernel aligns a
// mapping to them only when its length is a whole number of them.
Mapping createMapping(size_t bytes) {
  if (!admitAllocation(bytes)) return {};
  const bool isLarge = bytes >= HUGE_PAGE_BYTES;
  const size_t length = isLarge ? bytes + -bytes % HUGE_PAGE_BYTES : bytes;
  void* view = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (view == MAP_FAILED) return {};
  if (isLarge) madvise(view, length, MADV_HUGEPAGE);  // only a hint
  noteAcquired();
  return {length, static_cast<uint8_t*>(view)};
}

void releaseMapping(Mapping mapping) {
  if (mapping.view && munmap(mapping.view, mapping.handle) == 0) noteReleased();
}

}  // namespace zokap::platform
