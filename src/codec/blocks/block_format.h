// What the block coders need to know about an image: how it is sampled, what its components mean and what the host's
// pixels look like.
#pragma once

#include <array>
#include <cstdint>

#include "codec/blocks/pixel_rows.h"
#include "codec/blocks/sampling.h"
#include "codec/cpu.h"

namespace zokap {

// The meaning of the components. A frame of one component is grey whatever is asked for, and four components asked for
// as `Ycc` are taken as `Cmyk`.
enum class ColorModel : uint8_t {
  Ycc,        // JFIF luma and chroma.
  Rgb,        // No colour transform. Decoder only.
  Lab,        // CIELab as in T.42.
  Cmyk,       // Inks as they are. Decoder only, like the next two.
  AdobeCmyk,  // Inverted inks: an Adobe segment with transform 0.
  AdobeYcck,  // An Adobe segment with any other transform.
  Yuyv,       // `Ycc` from rows of packed Y0 U Y1 V, given as `PIX_RGB555`. Encoder only.
};

// How the bytes of CIELab data are to be read. The encoder always writes these defaults.
struct LabEncoding {
  // Codes 3 to 7 are the other illuminants that T.42 names. They read as D50, as an unnamed one does.
  enum : int32_t { D50 = 0, D65 = 1, D75 = 2, ASKED_FOR_BY_HOST = 8, UNNAMED = 9 };

  int32_t illuminant = D50;
  // L minimum, L maximum, a offset, a range, b offset, b range.
  std::array<int32_t, 6> labRange{0, 100, 128, 170, 96, 200};
};

inline constexpr int DEEP_PRECISION = 12;

struct BlockFormat {
  DctMethod method = DCT_INT;
  int precision = 8;  // Bits of a sample: 8 or 12.
  Sampling sampling;
  PixelCode pixelCode = PIX_BGR24;
  ColorModel colorModel = ColorModel::Ycc;
  LabEncoding lab;
};

}  // namespace zokap
