// A real photograph, judged by netpbm.
#include "colorres/support.h"

namespace zokap::test {
namespace {

// gtest makes a new fixture for each test, so SetUp scales and loads the photograph anew every
// time. header_ keeps the PPM header of the input, which the output can reuse because it has the
// same size.
class Photograph : public testing::Test {
 protected:
  static constexpr int WIDTH = 400, HEIGHT = 264;

  void SetUp() override {
    ASSERT_EQ(
        dir_.run("pamscale -width 400 -height 264 /usr/share/libjxl-testdata/jxl/flower/flower.pnm >in.ppm").status, 0);
    const Blob file = readFile(dir_ / "in.ppm");
    // The pixels are the last 400 * 264 * 3 = 316,800 bytes, however long the header is.
    const auto pixels = file.end() - WIDTH * HEIGHT * 3;
    header_.assign(file.begin(), pixels);
    photo_->colorOrder = ORDER_RGB;
    for (int y = 0; y < HEIGHT; ++y) photo_.setRow(y, {pixels + y * WIDTH * 3, pixels + (y + 1) * WIDTH * 3});
  }

  void writeConverted(int bits, uint32_t flags) {
    TestBitmap result;
    ASSERT_EQ(convert(photo_, result, bits, flags), STATUS_OK);
    // Going back to 24 bits replaces the indexes with the palette's colours, which is what the
    // file has to show.
    ASSERT_EQ(convert(result, result, 24, 0), STATUS_OK);
    Blob file = header_;
    for (int y = 0; y < HEIGHT; ++y) std::ranges::copy(result.row(y), std::back_inserter(file));
    writeFile(dir_ / "out.ppm", file);
  }

  // The decibels of luminance between what `command` prints and a file.
  double psnr(const std::string& command, const std::string& file) {
    // std::stod takes the first number of the output and ignores what follows.
    return std::stod(dir_.run(command + " | pnmpsnr -machine - " + file).out);
  }

  TempDir dir_;
  Blob header_;
  TestBitmap photo_{WIDTH, HEIGHT, 24};
};

// The histogram has five bits a channel and its means are truncated, which costs a few decibels.
TEST_F(Photograph, TheOptimizedPaletteComesCloseToMedianCut) {
  writeConverted(8, CRSB_OPTIMIZED);
  EXPECT_GT(psnr("cat out.ppm", "in.ppm"),
            psnr("pnmcolormap 256 in.ppm >map.ppm; pnmremap -map=map.ppm in.ppm", "in.ppm") - 4);
}

TEST_F(Photograph, EightDitheredColorsLookRightFromADistance) {
  // Reducing by 8 merges blocks of 8 by 8 pixels, so local means are compared and not the single
  // dots.
  ASSERT_EQ(dir_.run("pamscale -linear -reduce 8 in.ppm >far.ppm").status, 0);
  for (uint32_t method = DITH_FLOYD_STEINBERG; method <= DITH_JARVIS; ++method) {
    writeConverted(3, CRSB_FIXED | crsDitherFlags(method));
    EXPECT_GT(psnr("pamscale -linear -reduce 8 out.ppm", "far.ppm"), 28) << "method " << method;
  }
}

}  // namespace
}  // namespace zokap::test
