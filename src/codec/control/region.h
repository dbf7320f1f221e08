// Decoding only a part of an image. The data is still read unit by unit from its start, but only the pixels inside the
// region reach the host.
#pragma once

#include <array>
#include <span>

#include "codec/context.h"

namespace zokap {

// Clips the region to the image. ERR_BAD_REGION when nothing is left of it, or when it begins inside a byte of a row.
Status cdcSetupRegion(CodecContext& ctx);

// The host's rows for one call: a pointer to the first pixel of each row of the area.
struct StripRows {
  std::span<uint8_t* const> rows;
  Area area;
};

// Where the pixels of one row of units go. The drivers can leave out columns on the right and rows at the bottom, so as
// a rule they write straight into the host's rows. Units that the region cuts on the left or at the top take a detour.
class UnitRowOutput {
 public:
  UnitRowOutput(CodecContext& ctx, const Area& units, const StripRows& host);
  UnitRowOutput(const UnitRowOutput&) = delete;
  UnitRowOutput& operator=(const UnitRowOutput&) = delete;

  // For the driver. Without columns or rows, none of the pixels are wanted.
  const OutputRows& rows() const { return rows_; }

  // Ends the detour, if there was one.
  void smpCopyOutputRows() const;

 private:
  PixelCode pixelCode_;
  OutputRows rows_;
  OutputRows wantedInHost_;  // These two have rows only on a detour.
  OutputRows wantedInDetour_;
  std::array<uint8_t*, MAX_SAMPLING_FACTOR * BLOCK_SIDE> detour_;
};

}  // namespace zokap
