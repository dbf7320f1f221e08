/*
 * Decides how samples are to be read as pixels and colours, and leaves the answer in ctx.format,
 * above all in its block description. Saving starts from the bitmap's channel widths and the
 * chosen sampling; decoding starts from the header flags, the frame and the pixel code that the
 * host may have asked for. Both ways end in the same description, filled from the frame, so the
 * frame's precision and sampling must be settled before it.
 */
#include "codec/control/layout_choice.h"

#include <algorithm>
#include <array>
#include <optional>

namespace zokap {
namespace {

constexpr std::array PIXEL_CODES{PIX_8BIT, PIX_RGB555, PIX_BGR24, PIX_BGR32, PIX_IRGB4, PIX_GREY12};

// Only an exact match counts. Without one, a lossy save is refused, while decoding goes on with
// LAYOUT_CUSTOM3.
std::optional<Layout> cdcMatchSampling(const Sampling& sampling) {
  for (const Layout layout : {LAYOUT_GREY, LAYOUT_H2V1, LAYOUT_H1V1, LAYOUT_H2V2}) {
    if (sampling == samplingOf(layout)) return layout;
  }
  return std::nullopt;
}

void describeBlocks(CodecContext& ctx, PixelCode pixelCode, ColorModel colorModel) {
  ctx.format.blocks = {.method = ctx.format.dctMethod,
                       .precision = ctx.frame.precision,
                       .sampling = ctx.frame.sampling,
                       .pixelCode = pixelCode,
                       .colorModel = colorModel,
                       .lab = ctx.color.lab};
}

// Channel widths cannot tell YUYV rows from others, so that format holds as it was given.
Status matchLossyFormat(CodingFormat& format, const Sampling& sampling) {
  if (format.pixelFormat != PIXFMT_YUYV) {
    // The first entry with equal widths wins, and its index in the table is the pixel format.
    const auto* const entry = std::ranges::find(PIXEL_FORMATS, format.channelBits, &PixelFormatEntry::channelBits);
    if (entry == PIXEL_FORMATS.end()) return ERR_UNSUPPORTED_LAYOUT;
    format.pixelFormat = static_cast<PixelFormat>(entry - PIXEL_FORMATS.begin());
  }
  const std::optional<Layout> layout = cdcMatchSampling(sampling);
  if (!layout) return ERR_BAD_SAMPLING;
  format.saveLayout = format.pixelFormat == PIXFMT_GREY12 ? LAYOUT_GREY12 : *layout;
  return STATUS_CONTINUE;
}

PixelCode naturalPixelCode(const CodecContext& ctx) {
  if (ctx.frame.sampling.componentCount > 1) return PIX_BGR24;
  if (ctx.frame.precision == 8) return PIX_8BIT;
  // For grey samples PIX_RGB555 serves as the 16-bit word. It takes every depth but 8 bits and
  // packed DEEP_PRECISION.
  return ctx.frame.precision == DEEP_PRECISION && !ctx.has(CCF_DEEP_OUTPUT) ? PIX_GREY12 : PIX_RGB555;
}

// A code outside PIXEL_CODES is no error but falls back to a plain one, without regard to
// precision. For deep lossless grey that fallback is PIX_8BIT, which holdsLosslessSamples then
// refuses.
PixelCode decodedPixelCode(const CodecContext& ctx) {
  const std::optional<PixelCode> asked = ctx.format.hostPixelCode;
  if (!asked) return naturalPixelCode(ctx);
  if (std::ranges::count(PIXEL_CODES, *asked) > 0) return *asked;
  return ctx.frame.sampling.componentCount > 1 ? PIX_BGR24 : PIX_8BIT;
}

// Lossless samples are stored as they are. Grey ones of any depth also fit into words.
bool holdsLosslessSamples(const CodecContext& ctx, PixelCode pixelCode) {
  return pixelCode == naturalPixelCode(ctx) || (pixelCode == PIX_RGB555 && ctx.frame.sampling.componentCount == 1);
}

// The order decides: the RGB and Lab flags outrank the component count, and the Adobe transform
// matters only with four components.
ColorModel decodedColorModel(const CodecContext& ctx) {
  if (ctx.has(CCF_RGB)) return ColorModel::Rgb;
  if (ctx.has(CCF_LAB)) return ColorModel::Lab;
  if (ctx.frame.sampling.componentCount < 4) return ColorModel::Ycc;
  if (!ctx.has(CCF_ADOBE)) return ColorModel::Cmyk;
  return ctx.color.adobeTransform == 0 ? ColorModel::AdobeCmyk : ColorModel::AdobeYcck;
}

Layout decodedLayout(const BlockFormat& blocks) {
  // Grey must be tested first, since one component without flags has the model Ycc.
  if (blocks.sampling.componentCount == 1) return LAYOUT_GREY;
  if (blocks.colorModel == ColorModel::Rgb) return LAYOUT_CUSTOM3;
  if (blocks.colorModel == ColorModel::Lab) return LAYOUT_LAB;
  if (blocks.sampling.componentCount == 4) return LAYOUT_CUSTOM4;
  return cdcMatchSampling(blocks.sampling).value_or(LAYOUT_CUSTOM3);
}

}  // namespace

Status cdcSelectEncoderLayout(CodecContext& ctx) {
  CodingFormat& format = ctx.format;
  // The range test relies on the order of the Layout values.
  if (format.saveLayout < LAYOUT_GREY || format.saveLayout > LAYOUT_LAB) return ERR_BAD_FORMAT;
  if (format.pixelFormat >= PIXEL_FORMAT_COUNT) return ERR_BAD_PIXEL_FORMAT;
  if (format.channelBits == ChannelBits{}) return ERR_UNSUPPORTED_LAYOUT;
  // May replace the pixel format, so the table entry is looked up only afterwards. Lossless saves
  // keep the format they were given.
  if (!ctx.has(CCF_LOSSLESS)) TRY(matchLossyFormat(format, ctx.frame.sampling));

  const PixelFormatEntry& entry = PIXEL_FORMATS[format.pixelFormat];
  const ColorModel fromBgr = ctx.has(CCF_LAB) ? ColorModel::Lab : ColorModel::Ycc;
  // describeBlocks copies the precision from the frame, so it has to be stored before that call.
  ctx.frame.precision = entry.precision;
  describeBlocks(ctx, entry.pixelCode, format.pixelFormat == PIXFMT_YUYV ? ColorModel::Yuyv : fromBgr);
  return STATUS_CONTINUE;
}

Status cdcSelectDecoderLayout(CodecContext& ctx) {
  const PixelCode pixelCode = decodedPixelCode(ctx);
  const bool lossless = ctx.has(CCF_LOSSLESS);
  // Lossless samples are not converted, so a host that asks for 24-bit pixels from a grey image is
  // refused here.
  if (lossless && !holdsLosslessSamples(ctx, pixelCode)) return ERR_UNSUPPORTED_PIXEL_FORMAT;
  describeBlocks(ctx, pixelCode, decodedColorModel(ctx));
  ctx.format.saveLayout = lossless ? losslessLayout(cdcBitsPerPixel(pixelCode)) : decodedLayout(ctx.format.blocks);
  return STATUS_CONTINUE;
}

}  // namespace zokap
