/*
 * Compares the row mirror and the block transpose with slow versions that move one pixel at a time
 * through pixelOf and setPixelOf. Whole buffers are compared, so stray bits in padding count as
 * errors too.
 */
#include "bitmap/mirror.h"
#include "bitmap/sizes.h"
#include "bitmap/support.h"
#include "bitmap/transpose.h"

namespace zokap::test {
namespace {

// The widths reach each side of one, two and three pairs of vector blocks; the rows have no byte to spare.
TEST(Mirror, ReversesThePixelsOfEveryDepth) {
  for (const int bits : DEPTHS) {
    for (const uint32_t width : {1, 2, 3, 11, 12, 16, 25, 31, 32, 33, 48, 64, 95, 96, 97, 195, 771}) {
      const Blob original = randomBytes(bmpTouchedBytes(width, bits), width);
      // At depths that divide 8, the spare bits of the last byte must come out zero; at the others
      // they must keep their old value, so the expectation starts from the original.
      Blob expected = 8 % bits == 0 ? Blob(original.size()) : original;
      for (uint32_t x = 0; x < width; ++x) {
        setPixelOf(expected.data(), bits, x, pixelOf(original.data(), bits, width - 1 - x));
      }
      Blob row = original;
      geoMirrorRow(row.data(), width, bits);
      ASSERT_EQ(row, expected) << width << " pixels of " << bits << " bits";
    }
  }
}

TEST(Transpose, TurnsBlocksOfEveryDepthBothWays) {
  for (const int bits : DEPTHS) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 10}, std::pair{16, 8}, std::pair{19, 33}}) {
      const size_t sourceStride = bmpLineBytes(width, bits);
      const size_t targetStride = bmpLineBytes(height, bits);
      const Blob source = randomBytes(sourceStride * height, bits);
      for (const bool reverse : {false, true}) {
        Blob expected(targetStride * width);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            setPixelOf(&expected[(reverse ? x : width - 1 - x) * targetStride], bits, reverse ? height - 1 - y : y,
                       pixelOf(&source[y * sourceStride], bits, x));
          }
        }
        Blob target(expected.size());
        ASSERT_EQ(geoTransposeBits(source.data(), target.data(), reverse, width, height, bits), STATUS_OK);
        ASSERT_EQ(target, expected) << width << " x " << height << " x " << bits;
      }
    }
  }
}

}  // namespace
}  // namespace zokap::test
