#include "platform/mappings.h"

#include <sys/mman.h>

#include "platform/ledger.h"

namespace zokap::platform {

Mapping createMapping(size_t bytes) {
  if (!admitAllocation(bytes)) return {};
  void* view = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (view == MAP_FAILED) return {};
  noteAcquired();
  return {bytes, static_cast<uint8_t*>(view)};
}

void releaseMapping(Mapping mapping) {
  if (mapping.view && munmap(mapping.view, mapping.handle) == 0) noteReleased();
}

}  // namespace zokap::platform
