#include "codec/control/strips.h"

namespace zokap {
namespace {

// The component with the most blocks must have both of the largest factors.
Status cdcMcuSize(CodecContext& ctx) {
  CodingFormat& format = ctx.format;
  if (ctx.has(CCF_LOSSLESS)) {
    format.unitWidth = std::max(ctx.image.imageWidth, ctx.image.frameWidth);
    format.unitHeight = 1;
    return STATUS_CONTINUE;
  }
  const Sampling& sampling = ctx.frame.sampling;
  format.unitWidth = sampling.mcuWidth();
  format.unitHeight = sampling.mcuHeight();
  const SamplingFactors largest{format.unitWidth / BLOCK_SIDE, format.unitHeight / BLOCK_SIDE};
  const bool valid = largest.h > 0 && largest.v > 0 && std::ranges::count(sampling.factors, largest) > 0;
  return valid ? STATUS_CONTINUE : ERR_BAD_SAMPLING;
}

// A TIFF tile is coded in full even where it passes the image's edge. Every other frame ends with the image.
int32_t codedFrameSide(const CodecContext& ctx, int32_t frameSide, int32_t imageSide) {
  return ctx.has(CCF_TIFF_READ) && frameSide <= MAX_IMAGE_SIDE ? frameSide : std::min(frameSide, imageSide);
}

// Where several frames meet, the seam must lie between coding units.
bool tilesEvenly(int32_t frameSide, int32_t imageSide, int32_t unitSide) {
  return frameSide >= imageSide || (frameSide > 0 && frameSide % unitSide == 0);
}

// Tiles side by side are coded one after the other, so a strip then holds whole tiles.
int32_t chooseStripHeight(const CodecContext& ctx) {
  const StripGeometry& strips = ctx.strips;
  const int32_t step = strips.tilesAcross > 1 ? strips.tileHeight : ctx.format.unitHeight;
  if (strips.stripHeight >= ctx.image.imageHeight) return ctx.image.imageHeight;
  return std::min(std::max(step, strips.stripHeight / step * step), ctx.image.imageHeight);
}

}  // namespace

Status cdcSetStripGeometry(CodecContext& ctx) {
  ImageGeometry& image = ctx.image;
  if (!isImageSize(image.imageWidth, image.imageHeight)) return ERR_BAD_DIMENSIONS;
  image.frameWidth = codedFrameSide(ctx, image.frameWidth, image.imageWidth);
  image.frameHeight = codedFrameSide(ctx, image.frameHeight, image.imageHeight);
  TRY(cdcMcuSize(ctx));

  const CodingFormat& format = ctx.format;
  if (!tilesEvenly(image.frameWidth, image.imageWidth, format.unitWidth)) return ERR_BAD_STRIP;
  if (!tilesEvenly(image.frameHeight, image.imageHeight, format.unitHeight)) return ERR_BAD_STRIP;
  StripGeometry& strips = ctx.strips;
  strips.tileWidth = divideUp(image.frameWidth, format.unitWidth) * format.unitWidth;
  strips.tileHeight = divideUp(image.frameHeight, format.unitHeight) * format.unitHeight;
  strips.tilesAcross = divideUp(image.imageWidth, strips.tileWidth);
  strips.tileCount = strips.tilesAcross * divideUp(image.imageHeight, strips.tileHeight);
  strips.stripHeight = chooseStripHeight(ctx);
  strips.stripTop = 0;

  // The coefficient store and the scramble window each cover a single frame.
  const bool singleFrame = ctx.has(CCF_PROGRESSIVE) || isProprietary(ctx.kindOfFile);
  return singleFrame && strips.tileCount > 1 ? ERR_BAD_STRIP : STATUS_CONTINUE;
}

Strip cdcCurrentStrip(const CodecContext& ctx) {
  const StripGeometry& strips = ctx.strips;
  return {strips.stripTop, std::min(strips.stripHeight, ctx.image.imageHeight - strips.stripTop)};
}

Status cdcAllocStripArrays(StripTable& table, uint32_t count) {
  table = {HeapArray<uint32_t>::zeroed(count), HeapArray<uint32_t>::zeroed(count), count};
  if (table.stripOffsets && table.stripByteCounts) return STATUS_CONTINUE;
  table = {};
  return ERR_NO_MEMORY;
}

}  // namespace zokap
