#include "bitmap/support.h"
namespace zokap::test {
TEST(Storage, GivesBackWhatWasStored) {
  for (const int bits : DEPTHS)
    for (const Storage storage : losslessStorages(bits)) {
      const Pixels pixels = randomPixels(37, 40, bits);
      EXPECT_EQ(TestBitmap(pixels, bits, storage).pixels(), pixels) << bits << storage;
    }
}
}  // namespace zokap::test
