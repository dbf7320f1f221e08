// The plain encoder converters. They read the pixel codes 1 to 4, and the colour ones average the chroma of the pixels
// that share a sample.
#pragma once

#include "codec/blocks/converter.h"

namespace zokap {

// 8-bit grey, or the luma of colour pixels.
McuEncodeFn mcuGreyToBlock;

// `PIX_GREY12`, or the other codes widened to 12 bits.
McuEncodeFn mcuGrey12ToBlock;

extern McuEncodeFn* const mcuRgbToYcc444;
extern McuEncodeFn* const mcuRgbToYccH2v1;
extern McuEncodeFn* const mcuRgbToYccH2v2;

// Through the conversion's colour converter.
extern McuEncodeFn* const mcuRgbToLab444;
extern McuEncodeFn* const mcuRgbToLabH2v1;
extern McuEncodeFn* const mcuRgbToLabH2v2;

// Packed Y0 U Y1 V, which needs no colour conversion. Every method uses these.
extern McuEncodeFn* const mcuYuyvTo444;
extern McuEncodeFn* const mcuYuyvToH2v1;
extern McuEncodeFn* const mcuYuyvToH2v2;

}  // namespace zokap
