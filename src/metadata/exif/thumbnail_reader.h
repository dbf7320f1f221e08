// Loads an uncompressed Exif thumbnail, the second image of the segment's TIFF structure, from its strips or tiles.
#pragma once

#include "runtime/status.h"

namespace zokap {

// Opens `name` through the I/O callbacks in force. On success `bitmap` is overwritten with a new top-down RGB bitmap,
// and otherwise left alone. ERR_NO_STAMP without a second directory; ERR_UNSUPPORTED_STAMP for a kind of image that is
// not loaded, or one whose pixels are not all there.
Status thumbLoad(const char* name, BitmapRecord& bitmap);

}  // namespace zokap
