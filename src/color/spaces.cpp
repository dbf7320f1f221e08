/*
 * Ties each colour space to its storage size, its two formulas and the pixel block it needs, and
 * answers questions about layout and size from that table. clrFindSpace searches the table, and
 * the other queries either call it or take the entry that it found. The table is constant, so
 * lookups need no lock.
 */
#include "color/spaces.h"

#include <climits>

#include "color/cie_float.h"
#include "color/hue.h"
#include "color/luma_chroma.h"
#include "color/subtractive.h"
#include "color/video_yuv.h"
#include "color/ycck.h"

namespace zokap {
namespace {

// Swapping the ends is its own inverse, so one function serves both directions and the order makes
// no difference.
Status toOtherOrder(const RowBatch& rows, RgbOrder /*order*/) { return clrSwapRgb(rows); }

Status toDefaultCmyk(const RowBatch& rows, RgbOrder order) { return clrRgbToCmyk(rows, CLR_DEFAULT_AMOUNT, order); }

// Bits are averages over a unit: eight YUV411 pixels fill 12 bytes, hence 12, and a planar pixel
// has 8 bits of Y and 2 * 8 / 16 of chroma, hence 9.
constexpr std::array SPACES = {
    SpaceTraits{CS_RGB, 24, toOtherOrder, toOtherOrder},
    SpaceTraits{CS_BGR, 24, toOtherOrder, toOtherOrder},
    SpaceTraits{CS_CMYK, 32, toDefaultCmyk, clrCmykToRgb},
    SpaceTraits{CS_CMY, 24, clrRgbToCmy, clrCmyToRgb},
    SpaceTraits{CS_YCCK, 32, clrRgbToYcck, clrYcckToRgb},
    SpaceTraits{CS_LAB, 24, clrRgbToLab, clrLabToRgb},
    SpaceTraits{CS_XYZ, 192, clrRgbToXyz, clrXyzToRgb},
    SpaceTraits{CS_HSV, 24, clrRgbToHsv, clrHsvToRgb},
    SpaceTraits{CS_HLS, 24, clrRgbToHls, clrHlsToRgb},
    SpaceTraits{CS_HSI, 24, clrRgbToHsi, clrHsiToRgb},
    SpaceTraits{CS_YUV, 24, clrRgbToYuv, clrYuvToRgb},
    SpaceTraits{CS_YIQ, 24, clrRgbToYiq, clrYiqToRgb},
    SpaceTraits{CS_YCBCR, 24, clrRgbToYcbcr, clrYcbcrToRgb},
    SpaceTraits{CS_YUYV, 16, clrRgbToYuyv, clrYuyvToRgb, 2},
    SpaceTraits{CS_UYVY, 16, clrRgbToUyvy, clrUyvyToRgb, 2},
    SpaceTraits{CS_YUV411, 12, clrRgbToYuv411, clrYuv411ToRgb, 8},
    SpaceTraits{CS_YUV410_PLANAR, 9, clrRgbToYuv410Planar, clrYuv410PlanarToRgb, 4, 4},
};

}  // namespace

const SpaceTraits* clrFindSpace(ColorSpace space) {
  const auto* found = std::ranges::find(SPACES, space, &SpaceTraits::space);
  return found != SPACES.end() ? found : nullptr;
}

Status clrLayOutRows(const SpaceTraits& traits, const RowBatch& rows, int alignment, RowLayout& layout) {
  // Multiplies before dividing, so that 9 or 12 bits per pixel lose nothing: a planar image of 8
  // by 4 takes 32 * 9 / 8 = 36 bytes.
  const CheckedSize rowBytes =
      CheckedSize(rows.width) * (traits.isPlanar() ? rows.height : 1) * traits.storedBits / CHAR_BIT;
  if (!rowBytes.fits<ptrdiff_t>()) return ERR_BAD_ARGUMENT;
  const size_t stride = rowStride(rowBytes.value(), alignment);
  // An empty batch is singled out because height - 1 would wrap around.
  const size_t furtherRows = traits.isPlanar() || rows.height == 0 ? 0 : rows.height - 1;
  const CheckedSize totalBytes = CheckedSize(stride) * furtherRows + rowBytes;
  if (!totalBytes.fits<ptrdiff_t>()) return ERR_BAD_ARGUMENT;
  // Written only on success. Two rows of 15 bytes at alignment 4 have a stride of 18 and a total
  // of 33.
  layout = {rowBytes.value(), stride, rows.height == 0 ? 0 : totalBytes.value()};
  return STATUS_OK;
}

int clrBitsPerPixel(ColorSpace space) {
  const SpaceTraits* traits = clrFindSpace(space);
  if (!traits || traits->isPlanar()) return ERR_UNSUPPORTED_CONVERSION;
  return space == CS_XYZ ? traits->storedBits / int{sizeof(double)} : traits->storedBits;
}

Status clrCheckSize(ColorSpace space, int width, int height, const void* buffer) {
  const SpaceTraits* traits = clrFindSpace(space);
  if (!traits) return ERR_UNSUPPORTED_CONVERSION;
  if (!buffer || width < 1 || height < 1) return ERR_BAD_ARGUMENT;
  return width % traits->unitWidth == 0 && height % traits->unitHeight == 0 ? STATUS_OK : ERR_BAD_ARGUMENT;
}

}  // namespace zokap
