/*
 * Checks rotation by any angle against floating-point mathematics. `forEachMapping` computes where
 * each pixel of a rotated bitmap came from, and the tests compare the pixel found there with the
 * source, exactly for the nearest-pixel mode and within a slack for the interpolating ones. Single
 * samples, sizes, fill, resolution and mirrored rows have cases of their own. Angles count
 * hundredths of a degree, clockwise on screen.
 */
#include "geometry/rotate.h"

#include <cmath>
#include <numbers>

#include "geometry/rotate_row.h"
#include "models.h"

namespace zokap::test {
namespace {

double radians(int32_t angle) { return angle * std::numbers::pi / HALF_TURN; }

TEST(Rotate, SinesAreThoseOfTheMathLibrary) {
  for (int32_t angle = 0; angle <= FULL_TURN; ++angle) {
    // Equality is exact, so the fixed-point values must be rounded to nearest, not cut off, at
    // every angle from 0 to a full turn.
    ASSERT_EQ(geoSin(angle), std::lround(FIXED_ONE * std::sin(radians(angle)))) << angle;
    ASSERT_EQ(geoCos(angle), std::lround(FIXED_ONE * std::cos(radians(angle)))) << angle;
  }
}

// Calls check(pixel, x, y) with the exact source position of every pixel of a rotated bitmap.
template <class Check>
void forEachMapping(TestBitmap& rotated, int width, int height, int32_t angle, Check check) {
  // Works backwards from target to source, about the centres width / 2 and height / 2 in whole
  // pixels. At 9000 the sine is 1 and the cosine 0: for a 17 by 11 bitmap that keeps its size,
  // target (10, 5) is 2 right of the centre and so comes from source (8, 3), 2 above it.
  const double cosine = std::cos(radians(angle));
  const double sine = std::sin(radians(angle));
  const Pixels pixels = rotated.pixels();
  for (int y = 0; y < rotated->height; ++y) {
    for (int x = 0; x < rotated->width; ++x) {
      const int right = x - rotated->width / 2;
      const int down = y - rotated->height / 2;
      check(pixels[y][x], width / 2 + right * cosine + down * sine, height / 2 - right * sine + down * cosine);
    }
  }
}

TEST(Rotate, EveryPixelLiesWithinAPixelOfTheExactMapping) {
  forEachFormat([](int bits, Storage storage) {
    const Pixels source = randomPixels(17, 11, bits);
    // Positions outside the source give 0, the fill passed to the rotation below.
    const auto at = [&](double x, double y) { return x < 0 || x >= 17 || y < 0 || y >= 11 ? 0 : source[y][x]; };
    for (const auto& [angle, flags] : {std::pair{3000, ROT_RESIZE}, {-12345, 0}, {9000, 0}}) {
      TestBitmap bitmap(source, bits, storage);
      ASSERT_EQ(geoRotate(bitmap, angle, flags, 0), STATUS_OK);
      EXPECT_EQ(bmpHasFlag(bitmap, BMF_PACKED), storage == Storage::Packed);
      EXPECT_EQ(bmpHasFlag(bitmap, BMF_STRIP), storage == Storage::Strips);
      // The very first position is rounded toward the centre; all others go to the nearest pixel.
      double reach = 0.5;
      forEachMapping(bitmap, 17, 11, angle, [&](Pixel pixel, double x, double y) {
        bool found = false;
        // The four corners allow for a position that lies almost between two pixels. With a reach
        // of 0.01, 4.497 may round to 4 or 5, but 4.3 only to 4.
        for (const double dx : {-reach, reach}) {
          for (const double dy : {-reach, reach}) found |= pixel == at(std::round(x + dx), std::round(y + dy));
        }
        reach = 0.01;
        EXPECT_TRUE(found) << angle << ": " << x << ", " << y;
      });
    }
  });
}

TEST(Rotate, InterpolationFollowsARampInEveryChannel) {
  const struct {
    int bits, channelBits;
    uint32_t order;
  } formats[] = {{8, 8, ORDER_GRAY}, {12, 12, ORDER_GRAY}, {16, 16, ORDER_GRAY}, {16, 5, ORDER_BGR},
                 {24, 8, ORDER_BGR}, {32, 8, ORDER_BGR},   {48, 16, ORDER_BGR},  {64, 16, ORDER_BGR}};
  for (const auto& format : formats) {
    const int maximum = (1 << format.channelBits) - 1;
    const int channels = format.bits / format.channelBits;
    // For 8 bits the slope is 255 / 15 = 17 and the highest level 14 * 17 = 238, so a level never
    // spills into the next channel.
    const int slope = maximum / 15;
    // Each channel rises along one axis only, for which the linear mode is exact enough to check.
    const auto level = [&](int channel, double x, double y) { return slope * (channel % 2 == 0 ? y : x); };
    Pixels source(15, std::vector<Pixel>(15));
    // One counter runs through columns, rows and channels: 242 is channel 1, row 1, column 2.
    for (int i = 0; i < 15 * 15 * channels; ++i) {
      const int x = i % 15, y = i / 15 % 15, channel = i / (15 * 15);
      source[y][x] |= static_cast<Pixel>(level(channel, x, y)) << channel * format.channelBits;
    }
    for (const uint32_t mode : {ROT_LINEAR, ROT_CUBIC}) {
      TestBitmap bitmap(source, format.bits);
      bitmap->colorOrder = format.order;
      ASSERT_EQ(geoRotate(bitmap, 2000, mode, 0), STATUS_OK);
      forEachMapping(bitmap, 15, 15, 2000, [&](Pixel pixel, double x, double y) {
        // Nearer to the edge the fill could be mixed in, and the ramp would no longer hold.
        if (std::min(x, y) < 2 || std::max(x, y) > 12) return;
        for (int channel = 0; channel < channels; ++channel) {
          // The linear mode's second step takes back up to half of its first.
          const double slack = 1.5 + slope * (mode == ROT_LINEAR && channel % 2 != 0 ? 0.26 : 0.002);
          EXPECT_NEAR(pixel >> channel * format.channelBits & maximum, level(channel, x, y), slack) << format.bits;
        }
      });
    }
  }
}

TEST(Rotate, SamplesWorkedByHand) {
  TestBitmap bitmap({{0, 200, 200, 0}, {0, 100, 255, 255}}, 8);
  const auto sample = [&](Interpolation interpolation, Coordinate x, Coordinate y) {
    uint8_t pixel = 0;
    EXPECT_EQ(geoRotateRow(&pixel, 1, {bitmap, x, y, FIXED_ONE, 0, interpolation, {40}}), STATUS_OK);
    return pixel;
  };
  // The whole part names the nearest pixel and 4096 is a quarter. Here 200 moves a quarter toward
  // the 0 on its left, then the resulting 150 a quarter toward the 100 below.
  EXPECT_EQ(sample(Interpolation::Linear, {1, -4096}, {0, 4096}), 138);  // 200 to 150 to 137.5
  EXPECT_EQ(sample(Interpolation::Linear, {3, 4096}, {0, 0}), 10);       // toward the fill
  // Halfway between the two 200s, whose outer neighbours are 0. Each counts 0.575, which gives
  // 230, more than either.
  EXPECT_EQ(sample(Interpolation::Cubic, {2, -8192}, {0, 0}), 230);
  EXPECT_EQ(sample(Interpolation::Cubic, {2, 8000}, {1, 0}), 255);  // overshoots
  EXPECT_EQ(sample(Interpolation::Cubic, {4, -8000}, {1, 0}), 40);  // outside, however near
}

// With the default color order, 8-bit pixels are palette indexes. A mean of two indexes would name
// an unrelated color, so the cubic flag must have no effect.
TEST(Rotate, IndexesAreNeverInterpolated) {
  TestBitmap nearest(randomPixels(9, 7, 8), 8);
  TestBitmap cubic(nearest.pixels(), 8);
  ASSERT_EQ(geoRotate(nearest, 1000, 0, 0xFF), STATUS_OK);
  ASSERT_EQ(geoRotate(cubic, 1000, ROT_CUBIC, 0xFF), STATUS_OK);
  EXPECT_EQ(cubic.pixels(), nearest.pixels());
}

TEST(Rotate, SizeFillAndResolution) {
  const int cases[][5] = {{100, 50, 4500, 105, 105}, {100, 50, 3000, 110, 92}, {1, 1, 4500, 1, 1}, {2, 1, 4500, 1, 2}};
  for (const auto& [width, height, angle, newWidth, newHeight] : cases) {
    TestBitmap bitmap(width, height, 24);
    ASSERT_EQ(geoRotate(bitmap, angle, ROT_RESIZE, 0), STATUS_OK);
    EXPECT_EQ(std::pair(bitmap->width, bitmap->height), std::pair(newWidth, newHeight));
  }
  TestBitmap bitmap(20, 10, 24);
  bitmap->xResolution = 300;
  bitmap->yResolution = 150;
  ASSERT_EQ(geoRotate(bitmap, 9000, 0, 0x030201), STATUS_OK);
  // The corner lies outside the turned image, since the size is kept. The fill has its bytes in
  // the opposite order to the pixel read back.
  EXPECT_EQ(bitmap.pixel(0, 0), 0x010203U);
  EXPECT_EQ(std::pair(bitmap->xResolution, bitmap->yResolution), std::pair(150, 300));
  // This angle has no positive counterpart in 32 bits, so negating it would overflow.
  EXPECT_EQ(geoRotate(bitmap, INT32_MIN, 0, 0), STATUS_OK);

  // At 45 degrees the result would be about 282,800 pixels square, some 240 GB.
  TestBitmap ribbon(400'000, 1, 24);
  EXPECT_EQ(geoRotate(ribbon, 4500, ROT_RESIZE, 0), ERR_NO_MEMORY);
}

TEST(Rotate, MirroredRowsTurnTheSameWayOnScreen) {
  TestBitmap upright(randomPixels(9, 7, 24), 24);
  // The odd height matters: row 3 of 7 is the centre before and after the flip, so both bitmaps
  // turn about the same pixel.
  TestBitmap mirrored(flipped(upright.pixels()), 24);
  mirrored->viewPerspective = VP_BOTTOM_LEFT;
  for (TestBitmap* bitmap : {&upright, &mirrored}) ASSERT_EQ(geoRotate(*bitmap, 9000, 0, 0), STATUS_OK);
  EXPECT_EQ(displayed(mirrored), displayed(upright));
}

}  // namespace
}  // namespace zokap::test
