// A bitmap record that releases what it holds, whether the host or the module put it there.
#pragma once

#include "loader.h"

namespace host {

struct OwnedBitmap : BitmapRecord {
  explicit OwnedBitmap(const BitmapRecord& record = {}) : BitmapRecord(record) {}
  ~OwnedBitmap() { releaseBitmap(*this); }
  OwnedBitmap(const OwnedBitmap&) = delete;
  OwnedBitmap& operator=(const OwnedBitmap&) = delete;

  uint8_t* row(int32_t index) const { return static_cast<uint8_t*>(data) + static_cast<size_t>(index) * bytesPerLine; }
};

}  // namespace host
