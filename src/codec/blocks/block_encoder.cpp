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
  return format.pixelCode >= PIX_8BIT && format.pixelCode <= PIX_BGR32;
}

ForwardDct* chooseTransform(const BlockFormat& format) {
  const LaneKernels& kernels = fastestKernels();
  const ForwardDcts byMethod[] = {kernels.dctForwardInt, kernels.dctForwardMmx, kernels.dctForwardSse};
  return format.precision == DEEP_PRECISION ? byMethod[format.method].twelveBits : byMethod[format.method].eightBits;
}

McuEncodeFn* chooseConverter(const BlockFormat& format) {
  const bool lanes = format.method != DCT_INT;
  if (format.sampling == GREY_SAMPLING) {
    if (format.precision == DEEP_PRECISION) return mcuGrey12ToBlock;
    return lanes && format.pixelCode == PIX_8BIT ? fastestKernels().mcuGreyToBlockMmx : mcuGreyToBlock;
  }
  const ChromaLayout layout = chromaLayoutOf(format.sampling);
  if (layout == CHROMA_LAYOUT_COUNT) return nullptr;
  if (format.colorModel == ColorModel::Lab) return mcuRgbToLab[layout];
  if (format.colorModel == ColorModel::Yuyv) return mcuYuyvToYcc[layout];
  return lanes && format.pixelCode == PIX_BGR24 ? fastestKernels().mcuRgbToYccMmx[layout] : mcuRgbToYcc[layout];
}

}  // namespace

Status BlockEncoder::start(const BlockFormat& format) {
  converter_.reset();
  convert_ = chooseConverter(format);
  if (!convert_) return ERR_BAD_SAMPLING;
  if (!readsPixelCode(format)) return ERR_UNSUPPORTED_PIXEL_FORMAT;
  transform_ = chooseTransform(format);
  format_ = format;
  plan_ = RunPlan(format);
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
  const int width = divideUp(mcuCount * plan_.mcuWidth(), CONVERTER_STEP) * CONVERTER_STEP;
  if (input.columns() == width && input.rowCount == plan_.mcuHeight()) {
    convert_(conversion, input);
    return;
  }
  PaddedRows room;
  convert_(conversion, smpPadInputRows(format_, input, width, room));
}

}  // namespace zokap
