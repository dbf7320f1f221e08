// Geometry at the limits of the machine: a bitmap too large for a plain copy, and a disk that is full.

#include <sys/resource.h>

#include <csignal>

#include "geometry/perspective.h"
#include "geometry/turn.h"
#include "models.h"

namespace zokap::test {
namespace {

// While it lives, no file can be written beyond `bytes`.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &usual_);
    const rlimit limit{bytes, usual_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &usual_);
    std::signal(SIGXFSZ, usualHandler_);
  }

 private:
  rlimit usual_{};
  void (*usualHandler_)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

// One band of columns, since every band reads all the strips.
TEST(Limits, VeryLargeStripsStayStripsAndTurnEvenIfTheHookRefuses) {
  constexpr int HEIGHT = 18'000'000 / 4 + 1;
  TestBitmap bitmap(9, HEIGHT, 1, Storage::Strips);
  bitmap.setPixel(5, 0, 1);
  const HookScope hooks;
  thrHookTable.geoHookRotate = [](BitmapRecord*, int32_t, int32_t, int32_t) ZOKAP_CALL { return REFUSAL; };
  ASSERT_EQ(geoTurn90(bitmap, true, 0, 100), REFUSAL);
  EXPECT_TRUE(bmpHasFlag(bitmap, BMF_STRIP));
  EXPECT_EQ(bitmap.pixel(HEIGHT - 1, 5), 1U);
}

TEST(Limits, AChangeOfPerspectiveOnAFullDiskLosesNoRow) {
  const Pixels pixels = randomPixels(7, 5, 24);
  for (const uint32_t code : {VP_BOTTOM_LEFT, VP_BOTTOM_RIGHT}) {
    TestBitmap bitmap(pixels, 24, Storage::SwapFile);
    const Status result = [&] {
      const FileSizeLimit limit(4 * bitmap->bytesPerLine);
      return vpChange(nullptr, bitmap, code);
    }();
    EXPECT_EQ(result, ERR_WRITE);
    EXPECT_EQ(displayed(bitmap), pixels);
  }
}

}  // namespace
}  // namespace zokap::test
