// Every kind of stream that fltSave writes comes back through fltInfo and fltLoad.
#include <gtest/gtest.h>

#include "filter/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

// Saves a smooth picture for each row of the table, loads it again and compares the reported
// description and the pixels with what the row expects. The mean error allowed grows with the
// coarseness of the coding and is zero for lossless files.
TEST(RoundTrip, EveryPlainFormatIsDescribedAndRestored) {
  // The reported format can differ from the one saved. Grey pictures have no colour to subsample
  // and come back as 4:4:4, and data without a header are described as plain JPEG.
  const struct {
    int format, bits, quality, passes;
    int reported;
    std::string name;
    uint32_t infoFlags;
    double meanError;
  } cases[] = {
      {FMT_JPEG_444, 24, 5, 0, FMT_JPEG_444, "JPEG", 0, 1},
      {FMT_JPEG_422, 24, 5, 0, FMT_JPEG_422, "JPEG", 0, 1.5},
      {FMT_JPEG_420, 24, 5, 0, FMT_JPEG_420, "JPEG", 0, 2},
      {FMT_JPEG_420, 8, 5, 0, FMT_JPEG_444, "JPEG", 0, 1},
      {FMT_JPEG_420, 12, 5, 0, FMT_JPEG_444, "JPEG", 0, 2},
      {FMT_JPEG_420, 24, 5, 10, FMT_JPEG_420, "Progressive JPEG", INFOF_PROGRESSIVE, 2},
      {FMT_JPEG_422, 24, 5, 3, FMT_JPEG_422, "Progressive JPEG", INFOF_PROGRESSIVE, 1.5},
      {FMT_JPEG_420, 24, 0, 4, FMT_JPEG_444, "Lossless JPEG", INFOF_LOSSLESS, 0},
      {FMT_JPEG_444, 12, 0, 0, FMT_JPEG_444, "Lossless JPEG", INFOF_LOSSLESS, 0},
      {FMT_JPEG_444, 16, 0, 0, FMT_JPEG_444, "Lossless JPEG", INFOF_LOSSLESS, 0},
      {FMT_LAB_JPEG_422, 8, 5, 0, FMT_LAB_JPEG_444, "JPEG", 0, 1},
      {FMT_KELM_ALT, 24, 2, 0, FMT_KELM, "KELM Proprietary", 0, 1},
      {FMT_KELM, 8, 2, -1, FMT_KELM, "Progressive KELM", INFOF_PROGRESSIVE, 1},
      {FMT_KELM_NO_HEADER, 24, QF_PRESET_7, 0, FMT_JPEG_422, "JPEG", 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.bits << " bits, passes " << c.passes);
    // Declared first and so destroyed last, after the picture and everything loaded are gone.
    const ResourceWatch watch;
    // Neither 43 nor 35 is a multiple of 8, so the blocks at the right and bottom edges are only
    // partly filled.
    const Picture picture = smoothPicture(43, 35, c.bits);
    const Loaded loaded = loadFile(savePicture(picture, c.format, c.quality, c.passes));
    EXPECT_EQ(loaded.status, STATUS_COMPLETE);
    EXPECT_EQ(loaded.info.format, c.reported);
    EXPECT_EQ(loaded.info.formatName, c.name);
    EXPECT_EQ(loaded.info.infoFlags, c.infoFlags);
    EXPECT_EQ(loaded.info.imageSize, picture.pixels.size());
    // Only 12 and 16 bits report grey order. An 8-bit picture reports BGR and brings a palette.
    EXPECT_EQ(loaded.info.colorOrder, c.bits == 12 || c.bits == 16 ? ORDER_GRAY : ORDER_BGR);
    EXPECT_EQ(loaded.info.pageCount, 1);
    EXPECT_EQ(loaded.bitmap.palette != nullptr, c.bits == 8);
    EXPECT_LE(difference(loaded.picture, picture).mean, c.meanError);
  }
}

}  // namespace
}  // namespace zokap::test
