#include "filter/rows.h"

#include <algorithm>

#include "codec/blocks/average_rows.h"

namespace zokap {

Status StripBuffer::doAllocStrip(int32_t rowCount, uint32_t stride) {
  const CheckedSize count = CheckedSize(rowCount) + 1;
  pixels_ = HeapArray<uint8_t>::zeroed(count * stride);
  table_ = HeapArray<uint8_t*>::uninitialised(count);
  if (!pixels_ || !table_) return ERR_NO_MEMORY;
  for (size_t row = 0; row < table_.size(); ++row) table_[row] = &pixels_[row * stride];
  return STATUS_CONTINUE;
}

DctMethod chooseMethod(bool noSimd, bool noSse) {
  if (noSimd) return DCT_INT;
  return noSse ? std::min(cpuGetLevel(), DCT_MMX) : cpuGetLevel();
}

void averageRows(DctMethod method, uint8_t* target, const uint8_t* a, const uint8_t* b, size_t bytes) {
  (method == DCT_INT ? smpAverageRows : smpAverageRowsMmx)(target, a, b, bytes);
}

}  // namespace zokap
