// Makes a bitmap of a packed DIB in a global block. Where its rows can serve as they lie, the block becomes the
// bitmap's storage; otherwise they are decoded into new storage. After a failure the block is the caller's, unchanged.
#pragma once

#include "platform/global_blocks.h"
#include "runtime/status.h"

namespace zokap {

// A `shared` block stays the caller's, who keeps it while the bitmap lives; any other is taken over on success.
// ERR_BAD_ARGUMENT stands for a DIB that does not fit its block, ERR_NO_MEMORY also for sizes that no bitmap can have.
Status dibToBitmapEx(BitmapRecord* bitmap, platform::GlobalBlock dib, bool shared);

inline Status dibToBitmap(BitmapRecord* bitmap, platform::GlobalBlock dib) { return dibToBitmapEx(bitmap, dib, false); }

inline Status dibToBitmapShared(BitmapRecord* bitmap, platform::GlobalBlock dib) {
  return dibToBitmapEx(bitmap, dib, true);
}

}  // namespace zokap
