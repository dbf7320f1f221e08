/*
 * Picks the inverse transform and the colour converter for a format once, then decodes runs of
 * blocks with them. `start` and the quantization tables have to be set before `decode`, which
 * transforms the blocks of each span into samples and converts those into pixel rows.
 */
#include "codec/blocks/block_decoder.h"

#include "codec/blocks/to_pixels.h"
#include "codec/lanes/kernels.h"

namespace zokap {
namespace {

constexpr int COLOR_COMPONENTS = 3;

InverseDct* chooseTransform(const BlockFormat& format) {
  // Precision is tested before the method, so a deep format gets the integer transform whatever
  // method it names.
  if (format.precision == DEEP_PRECISION) return dctInverseInt12;
  if (format.method == DCT_INT) return dctInverseInt;
  return format.method == DCT_MMX ? fastestKernels().dctInverseMmx : fastestKernels().dctInverseSse;
}

// One component, or two, which make no colour either.
McuDecodeFn* chooseGreyConverter(const BlockFormat& format) {
  const bool deep = format.precision == DEEP_PRECISION;
  if (deep && (format.pixelCode == PIX_GREY12 || format.pixelCode == PIX_RGB555)) {
    return mcuBlockToGrey12;
  }
  if (format.sampling.componentCount > 1) return mcuFirstComponentToGrey;
  // The lane kernel serves only one component of normal precision going to PIX_8BIT.
  const bool lanes = format.method != DCT_INT && !deep && format.pixelCode == PIX_8BIT;
  return lanes ? fastestKernels().mcuBlockToGreyMmx : mcuBlockToGrey;
}

McuDecodeFn* chooseYccConverter(const BlockFormat& format) {
  if (format.method == DCT_INT || format.pixelCode != PIX_BGR24) return mcuYccAnyToPixels;
  const LaneKernels& lanes = fastestKernels();
  McuDecodeFn* const kernel =
      converterFor(format.sampling, lanes.mcuYcc444ToRgbMmx, lanes.mcuYccH2v1ToRgbMmx, lanes.mcuYccH2v2ToRgbMmx);
  // A null kernel means that none of the three fits the sampling, and the general converter takes
  // over.
  return kernel ? kernel : mcuYccAnyToPixels;
}

McuDecodeFn* chooseConverter(const BlockFormat& format) {
  const int components = format.sampling.componentCount;
  // The order of tests matters: fewer than three components are grey under any colour model, and
  // Lab and Rgb are settled before three components are taken as YCC.
  if (components < COLOR_COMPONENTS) return chooseGreyConverter(format);
  if (format.colorModel == ColorModel::Lab) {
    return format.pixelCode == PIX_8BIT ? mcuBlockToGrey : mcuLabToPixels;
  }
  if (format.colorModel == ColorModel::Rgb) {
    return components == COLOR_COMPONENTS ? mcuRgbAnyToPixels : mcuFirstComponentToGrey;
  }
  if (components == COLOR_COMPONENTS) return chooseYccConverter(format);
  if (format.colorModel == ColorModel::AdobeYcck) return mcuAdobeYcckToPixels;
  return format.colorModel == ColorModel::AdobeCmyk ? mcuAdobeCmykToPixels : mcuCmykToPixels;
}

Status setupColorConverter(const BlockFormat& format, ConverterPtr& converter) {
  const int components = format.sampling.componentCount;
  // STATUS_CONTINUE says that the converter needs no state. `converter` stays empty, and `start`
  // hands the status on.
  if (components < COLOR_COMPONENTS || format.colorModel == ColorModel::Rgb) return STATUS_CONTINUE;
  if (format.colorModel == ColorModel::Lab) return mcuSetupLabDecoder(format.lab, converter);
  if (components == COLOR_COMPONENTS) return STATUS_CONTINUE;
  return mcuSetupCmykConverter(format.colorModel, converter);
}

}  // namespace

Status BlockDecoder::start(const BlockFormat& format) {
  // Drops the state of an earlier format, which the setup below would leave in place for a format
  // that needs none.
  converter_.reset();
  convert_ = chooseConverter(format);
  // Testing the chosen function keeps the conditions for PIX_GREY12 in chooseGreyConverter alone.
  if (format.pixelCode == PIX_GREY12 && convert_ != mcuBlockToGrey12) {
    return ERR_UNSUPPORTED_PIXEL_FORMAT;
  }
  transform_ = chooseTransform(format);
  plan_ = RunPlan(format);
  return setupColorConverter(format, converter_);
}

void BlockDecoder::setQuantTable(int component, QuantValues values) { qntBuildScaledTable(values, tables_[component]); }

void BlockDecoder::decode(const McuRun& run, const OutputRows& output) const {
  RunSamples samples;
  const McuConversion conversion = plan_.conversionIn(samples, converter_.get());
  plan_.forEachSpan(run, output, [&](McuSpan span, const OutputRows& rows) {
    // A span without visible columns is skipped before the cost of its transforms.
    if (rows.columns() == 0) return;
    plan_.forEachBlockRow(run, span, conversion, [&](int c, BlockRow row, size_t first, SampleRows to) {
      transform_(run.components[c].blocks + first, row, tables_[c], to);
    });
    // Conversion waits for all block rows of the span, since one pixel may draw on several
    // components.
    convert_(conversion, rows);
  });
}

}  // namespace zokap
