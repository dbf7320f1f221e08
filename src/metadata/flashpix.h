// FlashPix extension data, as Exif defines it: an APP2 segment that lists streams and storages, followed by APP2
// segments with pieces of the streams. The list is built in global blocks, because it becomes the host's.
#pragma once

#include <cstdint>

#include "runtime/bytes.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t FPX_STORAGE_MARKER = UINT32_MAX;  // in place of a stream's size

// Streams are allocated and filled at their declared size, which costs a file only seven bytes each.
inline constexpr uint64_t FPX_MAX_TOTAL_SIZE = uint64_t{256} << 20;

// One file's reading.
struct FpxReading {
  ExtensionRequest& request;  // receives the list
  uint32_t fpxLastIndex = 0;  // the stream that the last piece belonged to
  uint32_t fpxLastEnd = 0;    // and where the piece ended
};

// Takes the body of an APP2 segment, of whatever kind. STATUS_CONTINUE, or a code that leaves the list as it was.
Status fpxReadSegment(FpxReading& reading, Bytes body);

// Frees the list and all that its entries hold.
void fpxFreeContents(FpxContents* contents);

}  // namespace zokap
