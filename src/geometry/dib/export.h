// Makes a packed DIB of a bitmap: header, colour table and bottom-up rows in one unlocked global block, which the
// caller owns. Depths and colour orders that a DIB cannot have are converted. Every failure answers 0.
#pragma once

#include <cstdint>

#include "platform/global_blocks.h"
#include "runtime/status.h"

namespace zokap {

// Header kinds. Any other value counts as DIBH_INFO.
inline constexpr uint32_t DIBH_INFO = 0;  // BITMAPINFOHEADER
inline constexpr uint32_t DIBH_V4 = 1;    // BITMAPV4HEADER
inline constexpr uint32_t DIBH_V5 = 2;    // BITMAPV5HEADER

// Leaves the bitmap as it is.
[[nodiscard]] platform::GlobalBlock dibCopyBitmapToDib(BitmapRecord* bitmap, uint32_t headerKind);

// Frees the bitmap on success, and reuses its global block where it can. A locked bitmap is refused.
[[nodiscard]] platform::GlobalBlock dibMoveBitmapToDib(BitmapRecord* bitmap, uint32_t headerKind);

// The toolkit's public names for the two.
inline constexpr auto& dibFromBitmapEx = dibCopyBitmapToDib;
inline constexpr auto& dibFromBitmapMoveEx = dibMoveBitmapToDib;
inline platform::GlobalBlock dibFromBitmap(BitmapRecord* bitmap) { return dibFromBitmapEx(bitmap, DIBH_INFO); }
inline platform::GlobalBlock dibFromBitmapMove(BitmapRecord* bitmap) { return dibFromBitmapMoveEx(bitmap, DIBH_INFO); }

}  // namespace zokap
