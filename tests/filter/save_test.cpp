// fltSave as the host sees it: what it refuses and when, the calls it makes, and the headers it writes.
#include <gtest/gtest.h>

#include "filter/segments.h"
#include "filter/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

using namespace std::string_view_literals;
using Codes = std::vector<int>;

TEST(Save, BadRequestsAreRefusedBeforeTheFileIsTouched) {
  // The lossy factor 50 is refused for 16 bits as a bad quality, not as a bad depth. Presets
  // belong to the proprietary format and end at -9. A side of 65536 is one more than a 16-bit size
  // field can hold.
  const struct {
    int format, bits, quality;
    int32_t code;
    int width = 20, height = 20;
  } cases[] = {
      {FMT_JPEG_444, 16, 50, ERR_BAD_QUALITY},
      {FMT_JPEG_444, 32, 50, ERR_BAD_BITS_PER_PIXEL},
      {FMT_JPEG_444, 24, 1, ERR_BAD_QUALITY},
      {FMT_JPEG_444, 24, 256, ERR_BAD_QUALITY},
      {FMT_JPEG_444, 24, QF_PRESET_1, ERR_BAD_QUALITY},
      {FMT_EXIF_JPEG_422, 24, QF_LOSSLESS, ERR_BAD_QUALITY},
      {FMT_KELM, 24, QF_LOSSLESS, ERR_BAD_QUALITY},
      {FMT_KELM, 24, -10, ERR_BAD_QUALITY},
      {FMT_KELM, 12, 50, ERR_BAD_BITS_PER_PIXEL},
      {FMT_TIFF_KELM, 12, 50, ERR_BAD_BITS_PER_PIXEL},
      {12, 24, 50, ERR_BAD_FORMAT},
      {180, 24, 50, ERR_BAD_FORMAT},
      {FMT_JPEG_444, 8, 50, ERR_BAD_DIMENSIONS, 65536, 1},
      {FMT_KELM, 8, QF_PRESET_9, ERR_BAD_DIMENSIONS, 1, 65536},
      {FMT_JPEG_444, 8, 50, ERR_BAD_DIMENSIONS, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.bits << " bits, factor " << c.quality);
    MemoryFiles files;
    Save save(Picture(c.width, c.height, c.bits), c.format, c.quality);
    EXPECT_EQ(save.run(files, "a"), c.code);
    // The refusal must come before the host's first callback as well as before the file is
    // created.
    EXPECT_EQ(save.prepared, 0);
    EXPECT_FALSE(files.exists("a"));
  }
}

TEST(Save, TheHostsAnswersAreReturnedUnchanged) {
  const ResourceWatch watch;
  // Zero counts as a refusal like a negative answer, while 3 lets the preparation pass.
  for (const int32_t answer : {0, -7, 3}) {
    MemoryFiles files;
    Save save(smoothPicture(8, 30, 24), FMT_JPEG_444, 20);
    save.prepareAnswer = answer;
    EXPECT_EQ(save.run(files, "a"), answer > 0 ? STATUS_OK : answer);
    EXPECT_EQ(files.exists("a"), answer > 0);
    // The release callback is due once even when the preparation was refused.
    EXPECT_EQ(save.released, 1);
    // A save that succeeds keeps the flag that it added for the callbacks; one that fails leaves the request as it was.
    EXPECT_EQ(save.request.saveFlags, answer > 0 ? uint32_t{SAVEF_RGB24} : 0U);

    save.prepareAnswer = STATUS_OK;
    // Rows are judged more strictly than the preparation: an answer of 3 stops the save too and
    // becomes its result. Row 20 of 30 lies in the middle, so the last row fetched shows that
    // nothing was asked for afterwards.
    save.rowAnswer = [&](int row) { return row == 20 ? answer : STATUS_OK; };
    EXPECT_EQ(save.run(files, "a"), answer);
    EXPECT_EQ(save.rowsFetched.back(), 20);
  }
}

TEST(Save, RowsAreFetchedFromTheTopOfThePicture) {
  // In a bottom-left bitmap the top of the picture is the highest row number. Six passes fetch
  // everything twice, and the seventh preset fetches every other row from the top, which for 10
  // rows stored bottom up means 9, 7, 5, 3, 1.
  const struct {
    int format, quality, passes, height;
    uint32_t perspective;
    std::vector<int> rows;
  } cases[] = {
      {FMT_JPEG_420, 20, 0, 3, VP_BOTTOM_LEFT, {2, 1, 0}},
      {FMT_JPEG_420, 20, 6, 3, VP_TOP_LEFT, {0, 1, 2, 0, 1, 2}},
      {FMT_KELM, QF_PRESET_7, 0, 9, VP_TOP_LEFT, {0, 2, 4, 6, 8}},
      {FMT_KELM, QF_PRESET_7, 0, 10, VP_BOTTOM_LEFT, {9, 7, 5, 3, 1}},
  };
  for (const auto& c : cases) {
    Save save(smoothPicture(8, c.height, 24), c.format, c.quality);
    save.request.passes = c.passes;
    save.bitmap.viewPerspective = c.perspective;
    save.file();
    EXPECT_EQ(save.rowsFetched, c.rows);
  }
}

TEST(Save, TheHeadersOfAColourImageAreAsTheStandardLaysThemOut) {
  Save save(smoothPicture(300, 17, 24), FMT_JPEG_420, 50);
  save.bitmap.xResolution = 300;
  save.bitmap.yResolution = 72;
  // Longer than one segment can hold, to show where the text is cut.
  const Blob text = randomBytes(70000, 1);
  CommentTable comments{};
  comments.text[CMT_DESCRIPTION] = text.data();
  comments.length[CMT_DESCRIPTION] = text.size();
  save.request.commentTable = &comments;

  JpegParts parts(save.file());
  EXPECT_EQ(parts.codes(), (Codes{MKR_APP0, MKR_COM, MKR_DQT, MKR_COM, MKR_DHT, MKR_SOF0, MKR_SOS}));
  // Resolutions are stored high byte first: 1, 44 is 256 + 44 = 300.
  EXPECT_EQ(parts[MKR_APP0], blobOf("JFIF") + Blob({0, 1, 0, 1, 1, 44, 0, 72, 0, 0}));
  // The sv suffix keeps the final NUL, which is part of the segment.
  EXPECT_EQ(parts[MKR_COM], blobOf("KELM Pictronomics Inc. V1.01\0"sv));
  EXPECT_EQ(slice(parts[MKR_DQT], 0, 7), (Blob{0, 16, 11, 12, 14, 12, 10}));
  // A table takes one byte for its number and 64 for its steps, so the second starts at 65.
  EXPECT_EQ(slice(parts[MKR_DQT], 65, 4), (Blob{1, 17, 18, 18}));
  // A segment's length field ends at 65535 and includes its own two bytes, which leaves 65533 for
  // the text.
  EXPECT_TRUE(parts.segments[3].body == slice(text, 0, 65533));
  // Four standard tables, each with a class byte and 16 counts: two for DC with 12 symbols and two
  // for AC with 162, so 2 * 29 + 2 * 179 = 416.
  EXPECT_EQ(parts[MKR_DHT].size(), 416U);
  // The height, 17, comes before the width, 300. 0x22 gives the first component two blocks each
  // way to one of the others, which is 4:2:0.
  EXPECT_EQ(parts[MKR_SOF0], (Blob{8, 0, 17, 1, 44, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
  EXPECT_EQ(parts[MKR_SOS], (Blob{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
  EXPECT_EQ(slice(parts.data, parts.data.size() - 2), (Blob{0xFF, MKR_EOI}));
}

TEST(Save, EachProcessWritesItsOwnSegments) {
  // The lists end at the first scan header, so the further scans of the files with 3 and 4 passes
  // do not show. Lossless coding has no quantisation and therefore no DQT.
  const struct {
    int bits, quality, passes;
    Codes codes;
  } cases[] = {
      {12, 20, 0, {MKR_DQT, MKR_DHT, MKR_SOF1, MKR_SOS}},
      {24, 20, 4, {MKR_DQT, MKR_DHT, MKR_SOF2, MKR_SOS}},
      {24, 20, 3, {MKR_DQT, MKR_DHT, MKR_SOF0, MKR_SOS}},
      {16, QF_LOSSLESS, 0, {MKR_DHT, MKR_SOF3, MKR_SOS}},
  };
  for (const auto& c : cases) {
    Save save(smoothPicture(9, 9, c.bits), FMT_JPEG_444, c.quality);
    // Leaves out the application and comment segments, so that only what decoding needs is listed.
    save.request.saveFlags = SAVEF_NO_APP;
    save.request.passes = c.passes;
    EXPECT_EQ(JpegParts(save.file()).codes(), c.codes);
  }

  Save lab(smoothPicture(9, 9, 24), FMT_LAB_JPEG_444, 20);
  lab.bitmap.xResolution = 200;
  const JpegParts parts(lab.file());
  EXPECT_EQ(parts.segments[2].body, blobOf("G3FAX") + Blob({0, 0x07, 0xCA, 0, 200}));
  EXPECT_EQ(parts.segments[3].body, blobOf("G3FAX") + Blob({1, 0, 0, 0, 100, 0, 128, 0, 170, 0, 96, 0, 200}));
  // The literal has a NUL in its middle, which the sv suffix keeps.
  EXPECT_EQ(parts.segments[4].body, blobOf("G3FAX\2\0D50"sv));
}

// The finest pattern there is falls to the last coefficient, whose step at this factor would be 504.
TEST(Save, CoarseFactorsQuantiseByWhatTheFileDeclares) {
  Picture checks(16, 16, 8);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) checks.setSample(x, y, (x + y) % 2 * 255);
  }
  // An 8-bit table entry ends at 255. Dividing by 504 while the decoder multiplies by 255 would
  // bring the pattern back at about half its contrast.
  EXPECT_LT(difference(loadPicture(savePicture(checks, FMT_JPEG_444, 255)), checks).mean, 30);
}

TEST(Save, TwelveBitEdgesSurviveAndLevelsDoNotDrift) {
  Picture step(16, 8, 12);
  for (int y = 0; y < 8; ++y) {
    // The first block holds the hardest edge that 12 bits allow; the second is flat at 2048, the
    // middle level.
    for (int x = 0; x < 16; ++x) step.setSample(x, y, x < 4 ? 4095 : x < 8 ? 0 : 2048);
  }
  Picture picture = step;
  // Each generation is made from the one before, so an error in rounding would add up.
  for (int generation = 0; generation < 4; ++generation) picture = loadPicture(savePicture(picture, FMT_JPEG_444, 2));
  EXPECT_LE(difference(picture, step).max, 8);
  // The middle level codes as zero, so it has to come back exactly after four generations.
  EXPECT_EQ(picture.sample(12, 4), 2048);
}

}  // namespace
}  // namespace zokap::test
