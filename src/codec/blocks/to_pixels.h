// The plain decoder converters. They serve every sampling: a sample is repeated over the pixels it covers, without
// interpolation. All but the 12-bit one write the codes 1 to 4 and `PIX_IRGB4`.
#pragma once

#include "codec/blocks/converter.h"

namespace zokap {

// The first component as grey, rounded to the nearest level.
McuDecodeFn mcuBlockToGrey;

// The same rounded down, for frames whose components make no colour.
McuDecodeFn mcuFirstComponentToGrey;

// 12-bit levels, as `PIX_GREY12` or in the words of `PIX_RGB555`.
McuDecodeFn mcuBlockToGrey12;

McuDecodeFn mcuYccAnyToPixels;
McuDecodeFn mcuRgbAnyToPixels;

// These go through the conversion's colour converter.
McuDecodeFn mcuLabToPixels;
McuDecodeFn mcuCmykToPixels;
McuDecodeFn mcuAdobeCmykToPixels;
McuDecodeFn mcuAdobeYcckToPixels;

}  // namespace zokap
