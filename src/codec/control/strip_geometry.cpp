#include "codec/control/strip_geometry.h"

#include <algorithm>

namespace zokap {
namespace {

struct Size {
  int32_t width;
  int32_t height;

  bool covers(Size other) const { return width >= other.width && height >= other.height; }
  Size atMost(Size other) const { return {std::min(width, other.width), std::min(height, other.height)}; }
};

int32_t roundDown(int32_t value, int32_t multiple) { return value / multiple * multiple; }
int32_t roundUp(int32_t value, int32_t multiple) { return divideUp(value, multiple) * multiple; }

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

Status setTileSize(CodecContext& ctx) {
  const ImageGeometry& image = ctx.image;
  const CodingFormat& format = ctx.format;
  if (!tilesEvenly(image.frameWidth, image.imageWidth, format.unitWidth)) return ERR_BAD_STRIP;
  if (!tilesEvenly(image.frameHeight, image.imageHeight, format.unitHeight)) return ERR_BAD_STRIP;
  StripGeometry& strips = ctx.strips;
  strips.tileWidth = roundUp(image.frameWidth, format.unitWidth);
  strips.tileHeight = roundUp(image.frameHeight, format.unitHeight);
  strips.tilesAcross = divideUp(image.imageWidth, strips.tileWidth);
  strips.tileCount = strips.tilesAcross * divideUp(image.imageHeight, strips.tileHeight);
  return STATUS_CONTINUE;
}

// How many of the `room` units that fit a strip should take, so that a row of `total` falls into few and equal parts.
// The candidates are the largest multiples of each divisor of the row.
int32_t evenShare(int32_t total, int32_t room) {
  int32_t best = room;
  int64_t lowestCost = INT64_MAX;
  for (int32_t small = 1; small * small <= total; ++small) {
    if (total % small != 0) continue;
    for (const int32_t divisor : {small, total / small}) {
      if (divisor > room) continue;
      const int32_t share = roundDown(room, divisor);
      const int64_t parts = divideUp(total, share);
      const int64_t cost = total / divisor * parts * parts;
      if (cost < lowestCost) best = share;
      lowestCost = std::min(lowestCost, cost);
    }
  }
  return best;
}

// A strip is a stretch of the coded data, so it has one of four shapes: some units of one row, some rows of units of
// one tile, some tiles of one row, or some rows of tiles.
class StripShapes {
 public:
  explicit StripShapes(const CodecContext& ctx)
      : image_{ctx.image.imageWidth, ctx.image.imageHeight},
        tile_(Size{ctx.image.frameWidth, ctx.image.frameHeight}.atMost(image_)),
        unit_(Size{ctx.format.unitWidth, ctx.format.unitHeight}.atMost(image_)),
        pixelCode_(ctx.format.blocks.pixelCode) {}

  bool holdsUnit(Size strip) const { return strip.covers(unit_); }

  // The lowest strip that spans the image.
  Size fullWidth() const { return {image_.width, tile_.width < image_.width ? tile_.height : unit_.height}; }

  // The largest strip inside the given one.
  Size within(Size asked) const {
    if (!holdsUnit(asked)) return {};
    if (asked.width < tile_.width) return {roundDown(asked.width, unit_.width), unit_.height};
    if (asked.height < tile_.height) return {tile_.width, roundDown(asked.height, unit_.height)};
    if (asked.width < image_.width) return {roundDown(asked.width, tile_.width), tile_.height};
    return {image_.width, asked.height < image_.height ? roundDown(asked.height, tile_.height) : image_.height};
  }

  // The largest strip whose rows fit into so many bytes.
  Size affordable(uint64_t budget) const {
    const auto fitting = [&](int32_t width, int32_t height) {
      const uint64_t count = budget / (uint64_t{pixelBytes(pixelCode_, width)} * height);
      return static_cast<int32_t>(std::min<uint64_t>(count, MAX_IMAGE_SIDE));
    };
    if (const int32_t rows = fitting(image_.width, 1); rows >= tile_.height) return within({image_.width, rows});
    if (const int32_t tiles = fitting(tile_.width, tile_.height)) return {tiles * tile_.width, tile_.height};
    if (const int32_t rows = fitting(tile_.width, 1); rows >= unit_.height) return within({tile_.width, rows});
    const int32_t units = evenShare(divideUp(tile_.width, unit_.width), fitting(unit_.width, unit_.height));
    return {units * unit_.width, unit_.height};
  }

 private:
  Size image_;
  Size tile_;  // Both as far as the image reaches.
  Size unit_;
  PixelCode pixelCode_;
};

Status setStripSize(CodecContext& ctx) {
  StripGeometry& strips = ctx.strips;
  const StripShapes shapes(ctx);
  Size size = shapes.fullWidth();
  if (strips.stripWidth != 0 && strips.stripHeight != 0) {
    size = shapes.within({strips.stripWidth, strips.stripHeight});
  } else if (strips.stripWidth != 0 || strips.stripHeight != 0 || strips.stripBufferBytes != 0) {
    size = shapes.affordable(strips.stripBufferBytes);
  }
  if (!shapes.holdsUnit(size)) return ERR_STRIP_BUFFER_SMALL;
  strips.stripWidth = size.width;
  strips.stripHeight = size.height;
  return STATUS_CONTINUE;
}

}  // namespace

Status cdcSetStripGeometry(CodecContext& ctx) {
  ImageGeometry& image = ctx.image;
  if (!isImageSize(image.imageWidth, image.imageHeight)) return ERR_BAD_DIMENSIONS;
  image.frameWidth = codedFrameSide(ctx, image.frameWidth, image.imageWidth);
  image.frameHeight = codedFrameSide(ctx, image.frameHeight, image.imageHeight);
  TRY(cdcMcuSize(ctx));
  TRY(setTileSize(ctx));
  TRY(setStripSize(ctx));

  // The coefficient store and the scramble window each cover a single frame, and a scan of one component runs
  // through whole rows of the store.
  const bool progressive = ctx.has(CCF_PROGRESSIVE);
  if ((progressive || isProprietary(ctx.kindOfFile)) && ctx.strips.tileCount > 1) return ERR_BAD_STRIP;
  return progressive && ctx.strips.stripWidth < image.imageWidth ? ERR_BAD_STRIP : STATUS_CONTINUE;
}

}  // namespace zokap
