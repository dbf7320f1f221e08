#include "bitmap/mapping.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/checked.h"

namespace zokap {

Mapping bmpCreateMapping(uint32_t size, uint32_t* offset) {
  const CheckedSize total = CheckedSize(size) + (offset ? PIXEL_ALIGNMENT - 1 : 0);
  Mapping mapping = total.fits() ? platform::createMapping(total.value()) : Mapping{};
  if (mapping.view && offset) {
    *offset = bmpBytesToAlignment(mapping.view);
    mapping.view += *offset;
  }
  return mapping;
}

void bmpReleaseMapping(Mapping mapping, uint32_t offset) {
  platform::releaseMapping({mapping.handle, mapping.view - offset});
}

bool bmpResizeMapping(Mapping& mapping, uint32_t oldSize, uint32_t newSize, uint32_t* offset) {
  const uint32_t oldOffset = offset ? *offset : 0;
  const Mapping resized = bmpCreateMapping(newSize, offset);
  if (!resized.view) return false;
  std::memcpy(resized.view, mapping.view, std::min(oldSize, newSize));
  bmpReleaseMapping(std::exchange(mapping, resized), oldOffset);
  return true;
}

}  // namespace zokap
