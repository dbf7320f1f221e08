/*
 * Lets a driver that writes whole units from their left top corner fill a region that begins
 * inside one. Uncut units go straight to the host's rows. Others go through a buffer one row of
 * units high, which is reused for each such row and copied out after decoding.
 */
#include "codec/control/region.h"

#include <algorithm>

namespace zokap {
namespace {

size_t detourStride(const CodecContext& ctx) { return pixelBytes(ctx.format.blocks.pixelCode, ctx.strips.tileWidth); }

// The part of some rows, whose first pixel is the corner of `whole`.
OutputRows partOf(uint8_t* const* rows, const Area& whole, const Area& part) {
  const Area inside = part.relativeTo(whole);
  return {rows + inside.top, inside.height(), inside.left, inside.right};
}

void copyPixels(const OutputRows& from, const OutputRows& to, PixelCode code) {
  for (int y = 0; y < from.rowCount; ++y) {
    std::copy_n(from.start(y, code), pixelBytes(code, from.columns()), to.start(y, code));
  }
}

}  // namespace

Status cdcSetupRegion(CodecContext& ctx) {
  Region& region = ctx.region;
  const Area area = region.area = region.area.clippedTo(ctx.image.area());
  // At 12 bits a pixel, a left edge of 3 gives bit 36, inside a byte, and is refused; 2 gives bit
  // 24 and passes.
  if (area.empty() || area.left * cdcBitsPerPixel(ctx.format.blocks.pixelCode) % 8 != 0) return ERR_BAD_REGION;
  // A region at the image's corner cuts no unit on the left or at the top, so it needs no buffer.
  if (area.left == 0 && area.top == 0) return STATUS_CONTINUE;
  region.detourRows = HeapArray<uint8_t>::zeroed(CheckedSize(detourStride(ctx)) * ctx.format.unitHeight);
  return region.detourRows ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

UnitRowOutput::UnitRowOutput(CodecContext& ctx, const Area& units, const StripRows& host)
    : pixelCode_(ctx.format.blocks.pixelCode) {
  const Area wanted = units.clippedTo(host.area);
  // All row sets stay empty here, so the later copy does nothing.
  if (wanted.empty() || !ctx.display.displayPasses) return;
  rows_ = partOf(host.rows.data(), host.area, wanted);
  if (wanted.left == units.left && wanted.top == units.top) return;

  for (int y = 0; y < units.height(); ++y) detour_[y] = &ctx.region.detourRows[y * detourStride(ctx)];
  wantedInHost_ = rows_;
  wantedInDetour_ = partOf(detour_.data(), units, wanted);
  rows_ = partOf(detour_.data(), units, {units.left, units.top, wanted.right, wanted.bottom});
  copyPixels(wantedInHost_, wantedInDetour_, pixelCode_);  // What the driver does not write must stay as it is.
}

void UnitRowOutput::smpCopyOutputRows() const { copyPixels(wantedInDetour_, wantedInHost_, pixelCode_); }

}  // namespace zokap
