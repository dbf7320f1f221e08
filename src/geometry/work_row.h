// One stored row of a locked bitmap to read or change: where it lies if it has an address, else in a buffer.
// Work on addressable rows therefore copies nothing and cannot fail.
#pragma once

#include <cstdint>

#include "bitmap/rows.h"
#include "runtime/owners.h"

namespace zokap {

class WorkRow {
 public:
  Status attach(BitmapRecord* bitmap) {
    bitmap_ = bitmap;
    if (bmpRowAddress(bitmap, 0)) return STATUS_OK;
    buffer_ = HeapArray<uint8_t>::zeroed(bitmap->bytesPerLine);
    return buffer_ ? STATUS_OK : ERR_NO_MEMORY;
  }

  Status load(uint32_t row) {
    row_ = row;
    pixels_ = buffer_ ? buffer_.data() : bmpRowAddress(bitmap_, row);
    return buffer_ ? bmpReadRow(bitmap_, pixels_, row) : STATUS_OK;
  }

  uint8_t* pixels() const { return pixels_; }

  // Makes the changes to the loaded row last.
  Status store() const { return buffer_ ? bmpWriteRow(bitmap_, pixels_, row_) : STATUS_OK; }

 private:
  BitmapRecord* bitmap_ = nullptr;
  HeapArray<uint8_t> buffer_;
  uint8_t* pixels_ = nullptr;
  uint32_t row_ = 0;
};

}  // namespace zokap
