#include "codec/control/layout_choice.h"

namespace zokap {
namespace {

void describeBlocks(CodecContext& ctx, PixelCode pixelCode, ColorModel colorModel) {
  ctx.format.blocks = {.method = ctx.format.dctMethod,
                       .precision = ctx.frame.precision,
                       .sampling = ctx.frame.sampling,
                       .pixelCode = pixelCode,
                       .colorModel = colorModel,
                       .lab = ctx.color.lab};
}

PixelCode decodedPixelCode(const CodecContext& ctx) {
  if (ctx.format.hostPixelCode && !ctx.has(CCF_LOSSLESS)) return *ctx.format.hostPixelCode;
  if (ctx.frame.sampling.componentCount > 1) return PIX_BGR24;
  if (ctx.frame.precision == 8) return PIX_8BIT;
  return ctx.frame.precision == 12 && !ctx.has(CCF_DEEP_OUTPUT) ? PIX_GREY12 : PIX_RGB555;
}

ColorModel decodedColorModel(const CodecContext& ctx) {
  if (ctx.frame.sampling.componentCount == 4) {
    if (!ctx.has(CCF_ADOBE)) return ColorModel::Cmyk;
    return ctx.color.adobeTransform == 0 ? ColorModel::AdobeCmyk : ColorModel::AdobeYcck;
  }
  if (ctx.has(CCF_RGB)) return ColorModel::Rgb;
  return ctx.has(CCF_LAB) ? ColorModel::Lab : ColorModel::Ycc;
}

Layout losslessLayout(PixelCode pixelCode) {
  switch (pixelCode) {
    case PIX_8BIT:
      return LAYOUT_LOSSLESS_GREY8;
    case PIX_GREY12:
      return LAYOUT_LOSSLESS_GREY12;
    case PIX_RGB555:
      return LAYOUT_LOSSLESS_GREY16;
    default:
      return LAYOUT_LOSSLESS_RGB;
  }
}

Layout cdcMatchSampling(const BlockFormat& blocks) {
  if (blocks.sampling.componentCount == 1) return LAYOUT_GREY;
  if (blocks.sampling.componentCount == 4) return LAYOUT_CUSTOM4;
  if (blocks.colorModel == ColorModel::Lab) return LAYOUT_LAB;
  for (const Layout layout : {LAYOUT_H2V1, LAYOUT_H1V1, LAYOUT_H2V2}) {
    if (blocks.colorModel == ColorModel::Ycc && blocks.sampling == samplingOf(layout)) return layout;
  }
  return LAYOUT_CUSTOM3;
}

}  // namespace

void cdcSelectEncoderLayout(CodecContext& ctx) {
  const PixelFormat pixelFormat = ctx.format.pixelFormat;
  const ColorModel fromBgr = ctx.has(CCF_LAB) ? ColorModel::Lab : ColorModel::Ycc;
  describeBlocks(ctx, pixelCodeOf(pixelFormat), pixelFormat == PixelFormat::Yuyv ? ColorModel::Yuyv : fromBgr);
}

void cdcSelectDecoderLayout(CodecContext& ctx) {
  describeBlocks(ctx, decodedPixelCode(ctx), decodedColorModel(ctx));
  const BlockFormat& blocks = ctx.format.blocks;
  ctx.format.saveLayout = ctx.has(CCF_LOSSLESS) ? losslessLayout(blocks.pixelCode) : cdcMatchSampling(blocks);
}

}  // namespace zokap
