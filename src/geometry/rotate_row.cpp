#include "geometry/rotate_row.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "bitmap/rows.h"
#include "geometry/pixel_access.h"

namespace zokap {
namespace {

// The bits of a pixel of any depth.
using Pixel = uint64_t;

template <int Bits>
Pixel getPixel(const uint8_t* row, uint32_t column) {
  if constexpr (Bits <= 16) {
    return getSample<Bits>(row, column);
  } else {
    Pixel pixel = 0;
    std::memcpy(&pixel, row + size_t{column} * (Bits / 8), Bits / 8);
    return pixel;
  }
}

template <int Bits>
void setPixel(uint8_t* row, uint32_t column, Pixel pixel) {
  if constexpr (Bits % 8 != 0) {
    setSample<Bits>(row, column, static_cast<uint32_t>(pixel));
  } else {
    std::memcpy(row + size_t{column} * (Bits / 8), &pixel, Bits / 8);
  }
}

// The source on an endless plane of the fill pixel. It remembers the first read that failed and tries no other.
template <int Bits>
class Plane {
 public:
  explicit Plane(const SourceWalk& walk)
      : bitmap_(walk.source),
        block_(bmpHasFlag(bitmap_, BMF_TILED) ? nullptr : bmpRowAddress(bitmap_, 0)),
        fill_(getPixel<Bits>(walk.fill, 0)) {}

  bool contains(int64_t x, int64_t y) const { return x >= 0 && x < bitmap_->width && y >= 0 && y < bitmap_->height; }
  Pixel fill() const { return fill_; }
  Status status() const { return status_; }

  Pixel at(int64_t x, int64_t y) {
    if (!contains(x, y)) return fill_;
    const auto column = static_cast<uint32_t>(x);
    const auto row = static_cast<uint32_t>(y);
    return block_ ? getPixel<Bits>(block_ + size_t{row} * bitmap_->bytesPerLine, column) : fetch(row, column);
  }

 private:
  Pixel fetch(uint32_t row, uint32_t column) {
    uint8_t eightPixels[Bits]{};
    uint8_t* place = eightPixels + bmpPixelBytes(Bits, column % 8);
    if (status_ == STATUS_OK) status_ = geoGetPixel(bitmap_, place, row, column);
    return getPixel<Bits>(eightPixels, column % 8);
  }

  BitmapRecord* bitmap_;
  const uint8_t* block_;  // null unless all rows lie in one piece of memory
  Pixel fill_;
  Status status_ = STATUS_OK;
};

// A pixel as `Count` samples of `SampleBits` side by side. The spline works on samples scaled to whole bytes.
template <int Count, int SampleBits>
struct Channels {
  static constexpr int COUNT = Count;
  static constexpr int SPLINE_SHIFT = SampleBits % 8;
  static constexpr int32_t SPLINE_MAX = (1 << (SampleBits + SPLINE_SHIFT)) - 1;
  static constexpr Pixel UNSAMPLED = 0;

  static int32_t sample(Pixel pixel, int i) { return static_cast<int32_t>(pixel >> i * SampleBits & MASK); }
  static Pixel placed(int32_t sample, int i) { return static_cast<Pixel>(sample) << i * SampleBits; }

 private:
  static constexpr Pixel MASK = (1U << SampleBits) - 1;
};

// Three 5-bit fields, interpolated as bytes. Bit 15 is that of the nearest pixel.
struct Channels555 : Channels<3, 8> {
  static constexpr Pixel UNSAMPLED = 0x8000;

  static int32_t sample(Pixel pixel, int i) {
    return widenField(static_cast<uint32_t>(Channels<3, 5>::sample(pixel, i)));
  }
  static Pixel placed(int32_t sample, int i) { return Channels<3, 5>::placed(sample >> 3, i); }
};

// 8-, 12- and 16-bit grey, or three or four bytes, or three or four words.
template <int Bits, int SampleBits = (Bits <= 16 ? Bits : (Bits <= 32 ? 8 : 16))>
using ChannelsOf = Channels<Bits / SampleBits, SampleBits>;

int32_t movedToward(int32_t value, int32_t neighbor, int32_t fraction) {
  return value + (neighbor - value) * std::abs(fraction) / FIXED_ONE;
}

// Moves the nearest pixel toward its nearer neighbour in the row, then toward the one in the column. The diagonal
// neighbour has no say, so this is not bilinear.
template <class Format, int Bits>
Pixel geoLinearPixel(Plane<Bits>& plane, Coordinate x, Coordinate y) {
  const Pixel nearest = plane.at(x.pixel, y.pixel);
  const Pixel inRow = plane.at(x.pixel + (x.fraction < 0 ? -1 : 1), y.pixel);
  const Pixel inColumn = plane.at(x.pixel, y.pixel + (y.fraction < 0 ? -1 : 1));
  Pixel result = nearest & Format::UNSAMPLED;
  for (int i = 0; i < Format::COUNT; ++i) {
    const int32_t across = movedToward(Format::sample(nearest, i), Format::sample(inRow, i), x.fraction);
    result |= Format::placed(movedToward(across, Format::sample(inColumn, i), y.fraction), i);
  }
  return result;
}

// The natural cubic spline through four pixels of one axis, at a position between the middle two.
// Single precision and this order of operations decide how results round.
class Spline {
 public:
  static constexpr int KNOTS = 4;
  using Knots = std::array<int32_t, KNOTS>;

  explicit Spline(Coordinate position)
      : firstPixel_(position.pixel - (position.fraction < 0 ? 2 : 1)),
        t_(static_cast<float>((position.fraction + FIXED_ONE) % FIXED_ONE) / FIXED_ONE),
        u_(1 - t_),
        bend1_((u_ * u_ * u_ - u_) / 6),
        bend2_((t_ * t_ * t_ - t_) / 6) {}

  int64_t pixel(int knot) const { return firstPixel_ + knot; }

  int32_t through(const Knots& p, int32_t maximum) const {
    constexpr float FOUR_FIFTEENTHS = 0.266667F;
    const float m = 1.5F * static_cast<float>(p[0] - 2 * p[1] + p[2]);
    const float curvature2 = (6 * static_cast<float>(p[1] - 2 * p[2] + p[3]) - m) * FOUR_FIFTEENTHS;
    const float curvature1 = m - curvature2 / 4;
    const float line = u_ * static_cast<float>(p[1]) + t_ * static_cast<float>(p[2]);
    const float halfUp = line + bend1_ * curvature1 + bend2_ * curvature2 + 0.5F;
    return std::clamp(static_cast<int32_t>(halfUp), 0, maximum);
  }

 private:
  int64_t firstPixel_;
  float t_, u_;
  float bend1_, bend2_;  // the weights of the second derivatives at the middle knots
};

template <class Format, int Bits>
Pixel geoCubicPixel(Plane<Bits>& plane, Coordinate x, Coordinate y) {
  const Spline across(x);
  const Spline down(y);
  Spline::Knots rowResults[Format::COUNT];
  for (int row = 0; row < Spline::KNOTS; ++row) {
    Spline::Knots cells[Format::COUNT];
    for (int column = 0; column < Spline::KNOTS; ++column) {
      const Pixel cell = plane.at(across.pixel(column), down.pixel(row));
      for (int i = 0; i < Format::COUNT; ++i) cells[i][column] = Format::sample(cell, i) << Format::SPLINE_SHIFT;
    }
    for (int i = 0; i < Format::COUNT; ++i) rowResults[i][row] = across.through(cells[i], Format::SPLINE_MAX);
  }
  Pixel result = Format::UNSAMPLED != 0 ? plane.at(x.pixel, y.pixel) & Format::UNSAMPLED : 0;
  for (int i = 0; i < Format::COUNT; ++i) {
    result |= Format::placed(down.through(rowResults[i], Format::SPLINE_MAX) >> Format::SPLINE_SHIFT, i);
  }
  return result;
}

template <int Bits>
Pixel geoNearestPixel(Plane<Bits>& plane, Coordinate x, Coordinate y) {
  return plane.at(x.pixel, y.pixel);
}

template <int Bits, auto Sample>
Status walkRow(uint8_t* row, uint32_t width, SourceWalk walk) {
  Plane<Bits> plane(walk);
  for (uint32_t column = 0; column < width; ++column) {
    const bool inside = plane.contains(walk.x.pixel, walk.y.pixel);
    setPixel<Bits>(row, column, inside ? Sample(plane, walk.x, walk.y) : plane.fill());
    walk.x.advance(walk.cosine);
    walk.y.advance(walk.sine);
  }
  return plane.status();
}

template <int Bits, class Format>
Status interpolateRow(uint8_t* row, uint32_t width, const SourceWalk& walk) {
  if (walk.interpolation == Interpolation::Cubic) return walkRow<Bits, geoCubicPixel<Format, Bits>>(row, width, walk);
  return walkRow<Bits, geoLinearPixel<Format, Bits>>(row, width, walk);
}

template <int Bits>
Status rotateRow(uint8_t* row, uint32_t width, const SourceWalk& walk) {
  if constexpr (Bits >= 8) {
    if (walk.interpolation != Interpolation::Nearest) {
      if (Bits == 16 && walk.source->colorOrder != ORDER_GRAY) return interpolateRow<16, Channels555>(row, width, walk);
      return interpolateRow<Bits, ChannelsOf<Bits>>(row, width, walk);
    }
  }
  return walkRow<Bits, geoNearestPixel<Bits>>(row, width, walk);
}

}  // namespace

Status geoRotateRow(uint8_t* row, uint32_t width, const SourceWalk& walk) {
  Status result = ERR_BAD_BITS_PER_PIXEL;
  withDepth(walk.source->bitsPerPixel, [&](auto depth) { result = rotateRow<depth()>(row, width, walk); });
  return result;
}

}  // namespace zokap
