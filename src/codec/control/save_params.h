// What a format code and the host's quality factor mean for the coder.
#pragma once

#include "codec/formats.h"
#include "codec/layouts.h"
#include "runtime/status.h"

namespace zokap {

struct SaveParams {
  int32_t quality = 0;  // Scales the quantisation tables; 0 is lossless.
  Layout layout = LAYOUT_H2V1;
  bool halfHeight = false;

  bool lossless() const { return quality == QF_LOSSLESS; }
};

// Shorter images are never coded at half height.
inline constexpr int32_t MIN_HALF_HEIGHT_ROWS = 9;

// The depths of a whole-image save: 8, 12 and 24 bits, and 16 if it is lossless.
Status cdcCheckSaveDepth(int32_t bitsPerPixel, int32_t qualityFactor);

// ERR_BAD_FORMAT or ERR_BAD_QUALITY when the format does not exist or cannot take the factor.
Status cdcCheckSaveParams(int32_t format, int32_t bitsPerPixel, int32_t qualityFactor, bool allowHalfHeight,
                          SaveParams& params);

}  // namespace zokap
