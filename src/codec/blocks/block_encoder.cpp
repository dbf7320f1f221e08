/*
 * Sets up and runs the path from host rows to quantised coefficients. `start` picks one colour
 * converter and one forward transform for the image and lays out the plan; `encode` then relies on
 * all three, so a successful `start` has to come first. For each span of a run, `encode` has the
 * rows padded and converted into sample planes, and transforms these block row by block row into
 * the caller's memory. The quantisation tables are untouched by `start` and may be set before or
 * after it.
 */
#include "codec/blocks/block_encoder.h"

#include "codec/blocks/from_pixels.h"
#include "codec/blocks/padding.h"
#include "codec/lanes/kernels.h"
#include "runtime/checked.h"

namespace zokap {
namespace {

constexpr Sampling GREY_SAMPLING{1, {{{1, 1}}}};

bool readsPixelCode(const BlockFormat& format) {
  if (format.pixelCode == PIX_GREY12) {
    return format.sampling == GREY_SAMPLING && format.precision == DEEP_PRECISION;
  }
  if (format.colorModel == ColorModel::Yuyv) return format.pixelCode == PIX_RGB555;
  // The range takes in the codes 1 to 4 and so shuts out `PIX_IRGB4`, which is 10.
  return format.pixelCode >= PIX_8BIT && format.pixelCode <= PIX_BGR32;
}

ForwardDct* chooseTransform(const BlockFormat& format) {
  const LaneKernels& kernels = fastestKernels();
  // The method's numeric value is the index here, so the order of the entries must follow that of
  // `DctMethod`.
  const ForwardDcts byMethod[] = {kernels.dctForwardInt, kernels.dctForwardMmx, kernels.dctForwardSse};
  return format.precision == DEEP_PRECISION ? byMethod[format.method].twelveBits : byMethod[format.method].eightBits;
}

McuEncodeFn* chooseGreyConverter(const BlockFormat& format) {
  if (format.precision == DEEP_PRECISION) return mcuGrey12ToBlock;
  const bool lanes = format.method != DCT_INT && format.pixelCode == PIX_8BIT;
  return lanes ? fastestKernels().mcuGreyToBlockMmx : mcuGreyToBlock;
}

McuEncodeFn* chooseColorConverter(const BlockFormat& format) {
  const auto among = [&](auto... family) { return converterFor(format.sampling, family...); };
  if (format.colorModel == ColorModel::Lab) return among(mcuRgbToLab444, mcuRgbToLabH2v1, mcuRgbToLabH2v2);
  if (format.colorModel == ColorModel::Yuyv) return among(mcuYuyvTo444, mcuYuyvToH2v1, mcuYuyvToH2v2);
  // The vector kernels below get 24-bit pixels only; the plain family unpacks the other codes
  // itself.
  if (format.method == DCT_INT || format.pixelCode != PIX_BGR24) {
    return among(mcuRgbToYcc444, mcuRgbToYccH2v1, mcuRgbToYccH2v2);
  }
  const LaneKernels& lanes = fastestKernels();
  return among(lanes.mcuRgbToYcc444Mmx, lanes.mcuRgbToYccH2v1Mmx, lanes.mcuRgbToYccH2v2Mmx);
}

}  // namespace

Status BlockEncoder::start(const BlockFormat& format) {
  // Dropped first, so that a coder restarted for another colour model does not keep an old Lab
  // converter.
  converter_.reset();
  convert_ = format.sampling == GREY_SAMPLING ? chooseGreyConverter(format) : chooseColorConverter(format);
  if (!convert_) return ERR_BAD_SAMPLING;
  if (!readsPixelCode(format)) return ERR_UNSUPPORTED_PIXEL_FORMAT;
  transform_ = chooseTransform(format);
  format_ = format;
  plan_ = RunPlan(format);
  // The grey converters never touch the colour converter, so a grey image needs none even when Lab
  // is asked for.
  const bool lab = format.colorModel == ColorModel::Lab && format.sampling != GREY_SAMPLING;
  return lab ? mcuSetupLabEncoder(converter_) : STATUS_CONTINUE;
}

void BlockEncoder::setQuantTable(int component, QuantValues values) { qntBuildScaledTable(values, tables_[component]); }

void BlockEncoder::encode(const InputRows& input, const McuRun& run) const {
  RunSamples samples;
  const McuConversion conversion = plan_.conversionIn(samples, converter_.get());
  plan_.forEachSpan(run, input, [&](McuSpan span, const InputRows& rows) {
    convertPadded(conversion, rows, span.count);
    plan_.forEachBlockRow(run, span, conversion, [&](int c, BlockRow row, size_t first, SampleRows from) {
      const ComponentBlocks& target = run.components[c];
      transform_(from, tables_[c], row, target.blocks + first, target.masks + first);
    });
  });
}

void BlockEncoder::convertPadded(const McuConversion& conversion, const InputRows& input, int mcuCount) const {
  // Converters work in whole steps: three MCUs of 16 columns make 48, which becomes 64.
  // `MAX_RUN_WIDTH` is itself a multiple of the step, so rounding cannot exceed it.
  const int width = divideUp(mcuCount * plan_.mcuWidth(), CONVERTER_STEP) * CONVERTER_STEP;
  if (input.columns() == width && input.rowCount == plan_.mcuHeight()) {
    convert_(conversion, input);
    return;
  }
  // The padded rows may point into `room`, which therefore has to live until the converter
  // returns.
  PaddedRows room;
  convert_(conversion, smpPadInputRows(format_, input, width, room));
}

}  // namespace zokap
