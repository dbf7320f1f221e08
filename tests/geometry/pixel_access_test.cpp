/*
 * Checks the routines that write a column, write ranges of a row and read single pixels, over the
 * depths and storage kinds. Each expected result is built in a plain pixel array and compared with
 * the whole bitmap, so a stray write to a neighbour shows up as well.
 */
#include "geometry/pixel_access.h"

#include "bitmap/transpose.h"
#include "models.h"

namespace zokap::test {
namespace {

TEST(PixelAccess, AColumnReplacesOnlyItsOwnPixels) {
  forEachFormat([](int bits, Storage storage) {
    const Blob units = randomBytes(7 * 8, 2);
    const uint32_t group = geoColumnWidth(bits);
    for (const bool upward : {false, true}) {
      Pixels pixels = randomPixels(15, 7, bits);
      TestBitmap bitmap(pixels, bits, storage);
      const BitmapLock lock(bitmap);
      ASSERT_EQ(geoPutColumn(bitmap, units.data(), 13, 7, upward), STATUS_OK);
      for (uint32_t k = 0; k < 7; ++k) {
        for (uint32_t x = 0; x < 15; ++x) {
          // A column is a group of neighbouring pixels. Were a group 8 wide, column 13 would stand
          // for pixels 8 to 14 of this row, and pixel 10 would come from place k * 8 + 2 of the
          // units.
          if (x / group == 13 / group)
            pixels[upward ? 6 - k : k][x] = pixelOf(units.data(), bits, k * group + x % group);
        }
      }
      EXPECT_EQ(bitmap.pixels(), pixels);
    }
  });
}

TEST(PixelAccess, RangesReplaceOnlyTheirOwnPixels) {
  // Pairs of start and exclusive end: 3, 3 and 19, 19 are empty and must write nothing. The last
  // pixel, 22, lands at 8 + 22 = 30, the end of the row.
  static constexpr uint32_t RANGES[] = {1, 2, 3, 3, 5, 18, 19, 19, 20, 23};
  forEachFormat([](int bits, Storage storage) {
    const Blob buffer = randomBytes(23 * 8, 3);
    // The top bits that `keep` must leave as they were in the bitmap; other depths have none.
    const Pixel extra = bits == 16 ? 0x8000 : bits == 32 ? 0xFF000000 : bits == 64 ? Pixel{0xFFFF} << 48 : 0;
    for (const bool keep : {false, true}) {
      Pixels pixels = randomPixels(31, 5, bits);
      TestBitmap bitmap(pixels, bits, storage);
      const BitmapLock lock(bitmap);
      ASSERT_EQ(geoPutRowRanges(bitmap, buffer.data(), 3, 8, RANGES, std::size(RANGES), keep), STATUS_OK);
      const Pixel kept = keep ? extra : 0;
      for (size_t i = 0; i < std::size(RANGES); i += 2) {
        for (uint32_t x = RANGES[i]; x < RANGES[i + 1]; ++x) {
          pixels[3][8 + x] = (pixels[3][8 + x] & kept) | (pixelOf(buffer.data(), bits, x) & ~kept);
        }
      }
      EXPECT_EQ(bitmap.pixels(), pixels);
    }
  });
}

TEST(PixelAccess, APixelOfATileHasAnAddress) {
  // The address takes the row first, while `pixel` takes the column first.
  TestBitmap bitmap(randomPixels(5, 7, 24), 24, Storage::Tiles);
  EXPECT_EQ(pixelOf(geoTilePixel(bitmap, 6, 3), 24, 0), bitmap.pixel(3, 6));
}

TEST(PixelAccess, AFailedAllocationIsReported) {
  constexpr uint32_t RANGE[] = {1, 7};
  const Blob buffer = randomBytes(64, 4);
  for (const auto& path : ACCESS_PATHS) {
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      TestBitmap bitmap(randomPixels(9, 19, path.first), path.first, path.second);
      const BitmapLock lock(bitmap);
      const Status result = watch.failing(n, [&] {
        uint8_t pixel[8];
        TRY_OK(geoPutRowRanges(bitmap, buffer.data(), 0, 0, RANGE, 2, false));
        TRY_OK(geoPutColumn(bitmap, buffer.data(), 8, 19, false));
        return geoGetPixel(bitmap, pixel, 0, 3);
      });
      EXPECT_TRUE(result == STATUS_OK || result == ERR_NO_MEMORY) << path.second << ": " << result;
    });
  }
}

}  // namespace
}  // namespace zokap::test
