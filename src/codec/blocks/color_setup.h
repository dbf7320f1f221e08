// The colour converters of CIELab and four-component images, as the block coders create and use them. A set-up that
// fails answers with the colour engine's own code.
#pragma once

#include "codec/blocks/block_format.h"
#include "color/converter.h"

namespace zokap {

// YCCK goes through the built-in profiles, and plain inks through the formula.
Status mcuSetupCmykConverter(ColorModel model, ConverterPtr& converter);

Status mcuSetupLabDecoder(const LabEncoding& encoding, ConverterPtr& converter);
Status mcuSetupLabEncoder(ConverterPtr& converter);

// With one of these converters and separate buffers, nothing is allocated and nothing can fail.
inline void mcuConvertRow(const ColorConverter* converter, const uint8_t* source, uint8_t* target, int count) {
  ignore(clrConvert(converter, source, target, count, 1, 0, 0));
}

}  // namespace zokap
