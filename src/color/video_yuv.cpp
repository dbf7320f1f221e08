/*
 * Converts between RGB and the YUV layouts in which neighbouring pixels share chroma. The packed
 * layouts differ only in a PackedUnit of byte offsets, which the pack and unpack templates follow,
 * while the planar one finds its samples through Planes410. The arithmetic for a pixel comes from
 * yuvFromRgb and rgbFromYuv. Towards YUV, whole units are converted first and a size that leaves a
 * remainder is reported afterwards; towards RGB, the size is checked first and a bad one writes
 * nothing.
 */
#include "color/video_yuv.h"

#include "color/studio_yuv.h"

namespace zokap {
namespace {

// The byte offsets of the samples within one unit of a packed layout.
template <size_t Pixels, size_t ChromaSamples>
struct PackedUnit {
  static constexpr size_t PIXELS = Pixels;
  // How many pixels use one U and V pair: 8 / 2 = 4 for YUV411, 2 / 1 = 2 for the others.
  static constexpr size_t SHARING = Pixels / ChromaSamples;
  static constexpr size_t BYTES = Pixels + 2 * ChromaSamples;

  std::array<uint8_t, Pixels> y;
  std::array<uint8_t, ChromaSamples> u;
  std::array<uint8_t, ChromaSamples> v;

  static constexpr size_t stride(size_t width, int alignment) {
    // The product comes before the division: 8 pixels of YUV411 take 8 + 16 / 4 = 12 bytes.
    return rowStride(width + 2 * width / SHARING, alignment);
  }
};

// The first eight bytes run U Y V Y U Y V Y and hold the luma of pixels 0 to 3; the last four hold
// that of pixels 4 to 7. The first chroma pair belongs to pixels 0 to 3, the second to 4 to 7.
constexpr PackedUnit<8, 2> YUV411_UNIT = {.y = {1, 3, 5, 7, 8, 9, 10, 11}, .u = {0, 4}, .v = {2, 6}};
constexpr PackedUnit<2, 1> UYVY_UNIT = {.y = {1, 3}, .u = {0}, .v = {2}};
constexpr PackedUnit<2, 1> YUYV_UNIT = {.y = {0, 2}, .u = {1}, .v = {3}};

Yuv loadAsYuv(const uint8_t* row, size_t x, RgbOrder order) {
  return yuvFromRgb(inOrder(loadPixel<Triple>(row + x * sizeof(Rgb)), order));
}

void storeAsRgb(uint8_t* row, size_t x, Yuv pixel, RgbOrder order) {
  storePixel(row + x * sizeof(Rgb), inOrder(rgbFromYuv(pixel), order));
}

template <class Unit>
std::array<uint8_t, Unit::BYTES> packUnit(const Unit& unit, const uint8_t* rgb, RgbOrder order) {
  std::array<uint8_t, Unit::BYTES> packed{};
  for (size_t sample = 0; sample < unit.u.size(); ++sample) {
    int uSum = 0;
    int vSum = 0;
    for (size_t x = sample * Unit::SHARING; x < (sample + 1) * Unit::SHARING; ++x) {
      const Yuv pixel = loadAsYuv(rgb, x, order);
      packed[unit.y[x]] = clampToByte(pixel.y);
      uSum += pixel.u;
      vSum += pixel.v;
    }
    // The mean drops its fraction: U values of 128, 129, 129 and 129 sum to 515 and give 128.
    packed[unit.u[sample]] = clampToByte(uSum / int{Unit::SHARING});
    packed[unit.v[sample]] = clampToByte(vSum / int{Unit::SHARING});
  }
  // Built apart from the destination, so all pixels of the unit are read before any of its bytes
  // is stored.
  return packed;
}

template <class Unit>
Status pack(const Unit& unit, const RowBatch& rows, RgbOrder order) {
  forEachRow(rows, pixelRowStride<Rgb>(rows.width, rows.srcAlign), Unit::stride(rows.width, rows.dstAlign),
             [&](const uint8_t* src, uint8_t* dst) {
               for (size_t i = 0; i < rows.width / Unit::PIXELS; ++i) {
                 storePixel(dst + i * Unit::BYTES, packUnit(unit, src + i * Unit::PIXELS * sizeof(Rgb), order));
               }
             });
  // The loop above leaves out an incomplete unit. A YUV411 row of 10 pixels gets its first 8
  // converted, and the answer is ERR_WIDTH_MULTIPLE.
  return clrCheckWholeUnits(rows, Unit::PIXELS, 1);
}

template <class Unit>
Status unpack(const Unit& unit, const RowBatch& rows, RgbOrder order) {
  // Must come first, because the loop visits every pixel and would read a whole unit for an
  // incomplete one at the end of a row.
  TRY_OK(clrCheckWholeUnits(rows, Unit::PIXELS, 1));
  forEachRow(rows, Unit::stride(rows.width, rows.srcAlign), pixelRowStride<Rgb>(rows.width, rows.dstAlign),
             [&](const uint8_t* src, uint8_t* dst) {
               for (size_t x = 0; x < rows.width; ++x) {
                 // In YUV411, pixel 13 lies in the unit that starts at byte 12, at place 5 with
                 // chroma sample 1, so its Y, U and V are bytes 21, 16 and 18.
                 const uint8_t* packed = src + x / Unit::PIXELS * Unit::BYTES;
                 const size_t place = x % Unit::PIXELS;
                 const size_t sample = place / Unit::SHARING;
                 storeAsRgb(dst, x, {packed[unit.y[place]], packed[unit.u[sample]], packed[unit.v[sample]]}, order);
               }
             });
  return STATUS_OK;
}

constexpr size_t BLOCK_SIDE = 4;

// Where the samples of a pixel lie in a planar image.
class Planes410 {
 public:
  explicit Planes410(const RowBatch& rows) : width_(rows.width), pixels_(rows.width * rows.height) {}

  size_t y(size_t column, size_t row) const { return row * width_ + column; }
  // The V plane follows Y, and U follows V. At 8 by 8, Y takes bytes 0 to 63, V 64 to 67 and U 68
  // to 71; the pixel in column 5 of row 6 has Y at 53, V at 67 and U at 71. The row is divided
  // before it is multiplied, so that four rows share one line of chroma.
  size_t v(size_t column, size_t row) const {
    return pixels_ + row / BLOCK_SIDE * (width_ / BLOCK_SIDE) + column / BLOCK_SIDE;
  }
  size_t u(size_t column, size_t row) const { return v(column, row) + pixels_ / (BLOCK_SIDE * BLOCK_SIDE); }

 private:
  size_t width_;
  size_t pixels_;
};

// The chroma is a running mix, not a mean: what the rows above gave counts as one more pixel of the next row.
void packBlock(const RowBatch& rows, size_t left, size_t top, RgbOrder order) {
  const Planes410 planes(rows);
  const size_t srcStride = pixelRowStride<Rgb>(rows.width, rows.srcAlign);
  int u = 0;
  int v = 0;
  for (size_t y = top; y < top + BLOCK_SIDE; ++y) {
    for (size_t x = left; x < left + BLOCK_SIDE; ++x) {
      const Yuv pixel = loadAsYuv(rows.src + y * srcStride, x, order);
      rows.dst[planes.y(x, y)] = clampToByte(pixel.y);
      u += pixel.u;
      v += pixel.v;
    }
    // The first row is divided by 4, later ones by 5 because they include the carried value. With
    // U at 100 in three rows and 200 in the last, u ends as (100 + 800) / 5 = 180, where a mean
    // would give 125. Lower rows therefore weigh more, and the rows must be taken from top to
    // bottom.
    const int shares = int{BLOCK_SIDE} + (y == top ? 0 : 1);
    u /= shares;
    v /= shares;
  }
  // These offsets can fall on source rows that later blocks have yet to read, so the source must
  // not share the destination's buffer.
  rows.dst[planes.u(left, top)] = clampToByte(u);
  rows.dst[planes.v(left, top)] = clampToByte(v);
}

}  // namespace

Status clrCheckWholeUnits(const RowBatch& rows, size_t unitWidth, size_t unitHeight) {
  const bool wholeHeight = rows.height % unitHeight == 0;
  // A width and a height that both leave a remainder have their own error: for units of 4 by 4, 6
  // by 4 gives ERR_WIDTH_MULTIPLE and 6 by 5 gives ERR_SIZE_MULTIPLE.
  if (rows.width % unitWidth != 0) return wholeHeight ? ERR_WIDTH_MULTIPLE : ERR_SIZE_MULTIPLE;
  return wholeHeight ? STATUS_OK : ERR_HEIGHT_MULTIPLE;
}

Status clrRgbToYuv411(const RowBatch& rows, RgbOrder order) { return pack(YUV411_UNIT, rows, order); }
Status clrYuv411ToRgb(const RowBatch& rows, RgbOrder order) { return unpack(YUV411_UNIT, rows, order); }

Status clrRgbToUyvy(const RowBatch& rows, RgbOrder order) { return pack(UYVY_UNIT, rows, order); }
Status clrUyvyToRgb(const RowBatch& rows, RgbOrder order) { return unpack(UYVY_UNIT, rows, order); }

Status clrRgbToYuyv(const RowBatch& rows, RgbOrder order) { return pack(YUYV_UNIT, rows, order); }
Status clrYuyvToRgb(const RowBatch& rows, RgbOrder order) { return unpack(YUYV_UNIT, rows, order); }

Status clrRgbToYuv410Planar(const RowBatch& rows, RgbOrder order) {
  // Both bounds ask for a complete block, since packBlock reads 4 by 4 pixels without checking;
  // pixels beyond the last complete block are not converted.
  for (size_t top = 0; top + BLOCK_SIDE <= rows.height; top += BLOCK_SIDE) {
    for (size_t left = 0; left + BLOCK_SIDE <= rows.width; left += BLOCK_SIDE) packBlock(rows, left, top, order);
  }
  return clrCheckWholeUnits(rows, BLOCK_SIDE, BLOCK_SIDE);
}

Status clrYuv410PlanarToRgb(const RowBatch& rows, RgbOrder order) {
  TRY_OK(clrCheckWholeUnits(rows, BLOCK_SIDE, BLOCK_SIDE));
  const Planes410 planes(rows);
  for (size_t y = 0; y < rows.height; ++y) {
    uint8_t* dst = rows.dst + y * pixelRowStride<Rgb>(rows.width, rows.dstAlign);
    for (size_t x = 0; x < rows.width; ++x) {
      // All 16 pixels of a block take the same U and V, with no blending between blocks.
      storeAsRgb(dst, x, {rows.src[planes.y(x, y)], rows.src[planes.u(x, y)], rows.src[planes.v(x, y)]}, order);
    }
  }
  return STATUS_OK;
}

}  // namespace zokap
