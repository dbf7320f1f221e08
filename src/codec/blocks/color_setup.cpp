/*
 * Creates the colour engine's converters for Lab and four-component images. The public functions
 * choose the colour spaces and options, and the creation itself goes through `createConverter`,
 * which hands ownership to the caller's pointer only after success.
 */
#include "codec/blocks/color_setup.h"

namespace zokap {
namespace {

Status createConverter(ColorSpace source, ColorSpace target, const ColorOptions& options, ConverterPtr& converter) {
  ColorConverter* created = nullptr;
  TRY_OK(clrCreateConverter(&created, source, target, &options));
  converter.reset(created);
  return STATUS_CONTINUE;
}

Illuminant illuminantOf(int32_t code) {
  // A white point left to the host is taken as D65; every code not tested here ends as D50.
  if (code == LabEncoding::D65 || code == LabEncoding::ASKED_FOR_BY_HOST) return ILLUM_D65;
  return code == LabEncoding::D75 ? ILLUM_D75 : ILLUM_D50;
}

Status createLabConverter(ColorSpace source, ColorSpace target, const LabEncoding& encoding, ConverterPtr& converter) {
  const auto [lMin, lMax, aOffset, aRange, bOffset, bRange] = encoding.labRange;
  const LabOptions ranges{
      .lMin = lMin, .lMax = lMax, .aOffset = aOffset, .aRange = aRange, .bOffset = bOffset, .bRange = bRange};
  const IccOptions white{.illuminant = illuminantOf(encoding.illuminant)};
  // The options point to locals of this function, so they are valid only during the creation call.
  return createConverter(source, target, {.iccOptions = &white, .labOptions = &ranges}, converter);
}

}  // namespace

Status mcuSetupCmykConverter(ColorModel model, ConverterPtr& converter) {
  // `Cmyk` and `AdobeCmyk` get the same converter, so it does not account for inverted inks.
  const bool ycck = model == ColorModel::AdobeYcck;
  const uint32_t method = ycck ? CLR_METHOD_BUILTIN_ICC : CLR_METHOD_FORMULA;
  const CmykOptions inks;
  const ColorOptions options{.method = method, .cmykOptions = &inks, .allowedMethods = method};
  return createConverter(ycck ? CS_YCCK : CS_CMYK, CS_BGR, options, converter);
}

Status mcuSetupLabDecoder(const LabEncoding& encoding, ConverterPtr& converter) {
  return createLabConverter(CS_LAB, CS_BGR, encoding, converter);
}

Status mcuSetupLabEncoder(ConverterPtr& converter) { return createLabConverter(CS_BGR, CS_LAB, {}, converter); }

}  // namespace zokap
