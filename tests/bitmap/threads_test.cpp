#include <thread>

#include "bitmap/support.h"

namespace zokap::test {
namespace {

// The fax module comes and goes all the time, while other threads are calling it.
TEST(Threads, ShareTheStripModules) {
  std::vector<std::jthread> threads;
  for (uint32_t seed = 0; seed < 8; ++seed) {
    threads.emplace_back([seed] {
      const Pixels pixels = randomPixels(40, 40, 1, seed);
      for (int i = 0; i < 40; ++i) EXPECT_EQ(TestBitmap(pixels, 1, Storage::Strips).pixels(), pixels);
    });
  }
}

}  // namespace
}  // namespace zokap::test
