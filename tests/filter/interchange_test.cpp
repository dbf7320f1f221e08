// Sequential JPEG against independent tools: we read what they write, and they read what we write.
#include <sys/mman.h>

#include "filter/buffers.h"

namespace zokap::test {
namespace {

const std::string PHOTOGRAPHS = "/usr/share/libjxl-testdata/jxl/flower/";

// A part of the photograph that has both petals and background.
Picture photograph(int width, int height) {
  // The photograph is read and parsed on the first call and kept, so later calls pay only for the
  // copy.
  static const Picture whole = fromPnm(readFile(PHOTOGRAPHS + "flower.pnm"));
  Picture part(width, height, 24);
  // The part begins at column 900 of row 500. With three bytes to a pixel that is byte 2700 of the
  // row, and the copy takes 3 * width bytes. Callers must keep 900 + width and 500 + height inside
  // the photograph.
  for (int y = 0; y < height; ++y) std::copy_n(whole.row(500 + y) + 3 * 900, 3 * width, part.row(y));
  return part;
}

// Runs a command that turns the file "in" into the file "out".
Blob convert(const std::string& command, const Blob& input, bool mustBeSilent = true) {
  const TempDir dir;
  writeFile(dir / "in", input);
  const TempDir::Outcome outcome = dir.run(command);
  EXPECT_EQ(outcome.status, 0) << command;
  // The exit status must be 0 either way. When silence is asked for, a single warning on the error
  // stream fails the test too, which is how a file that djpeg merely tolerates is told from one it
  // accepts.
  if (mustBeSilent) {
    EXPECT_EQ(outcome.err, "") << command;
  }
  return readFile(dir / "out");
}

// With -nosmooth, djpeg repeats the subsampled chroma samples instead of interpolating them. The
// narrow limits in expectLoadsLikeDjpeg depend on both sides enlarging chroma alike.
Picture djpeg(const Blob& file) { return fromPnm(convert("djpeg -dct float -nosmooth -outfile out in", file)); }

// The mean of a few pixels says nothing, so only larger pictures are held to it.
void expectLoadsLikeDjpeg(const Blob& file) {
  const Picture expected = djpeg(file);
  // The loader runs once with each of the two restricting flags and once with neither, and each
  // result is held to the same djpeg picture.
  for (const uint32_t method : {uint32_t{LOADF_NO_SIMD}, uint32_t{LOADF_NO_SSE}, 0U}) {
    const Difference error = difference(loadPicture(file, {.flags = method}), expected);
    EXPECT_LE(error.max, 6) << "method " << method;
    // Of the sizes used below, 1x1 and 2x17 (34 pixels) are held to the maximum alone, while 33x9
    // (297 pixels) must meet the mean as well.
    if (expected.width * expected.height > 100) {
      EXPECT_LE(error.mean, 0.8) << "method " << method;
    }
  }
}

TEST(Interchange, WhatCjpegWritesLoadsByEveryMethod) {
  for (const std::string sampling :
       {"-grayscale", "-sample 1x1", "-sample 2x1", "-sample 2x2", "-sample 1x2", "-sample 4x1", "-sample 3x2",
        "-sample 2x2,2x1,1x2", "-sample 1x1,2x2,1x1", "-rgb"}) {
    // No width or height here except 400 is a multiple of 8, so nearly all of these files end in
    // partly filled blocks. In cjpeg's -restart, a number with B counts MCUs and a plain number
    // counts MCU rows, so intervals end both inside rows and at their ends.
    for (const auto& [width, height, options] : {std::tuple{1, 1, ""},
                                                 {2, 17, "-restart 1B"},
                                                 {33, 9, "-quality 100 -optimize"},
                                                 {131, 67, "-restart 1"},
                                                 {400, 301, "-quality 30 -restart 7B"}}) {
      const std::string command = "cjpeg -outfile out " + sampling + " " + options + " in";
      SCOPED_TRACE(command + " at width " + std::to_string(width));
      expectLoadsLikeDjpeg(convert(command, toPnm(photograph(width, height))));
    }
  }
}

TEST(Interchange, WholePhotographsLoadByEveryMethod) {
  for (const char* name : {"flower.png.im_q85_420_R13B.jpg", "flower.png.im_q85_rgb_subsample_blue.jpg"}) {
    SCOPED_TRACE(name);
    expectLoadsLikeDjpeg(readFile(PHOTOGRAPHS + name));
  }
}

TEST(Interchange, DjpegReadsOurFilesWithoutAWarning) {
  const Picture colour = photograph(203, 77);
  // The grey picture is made by an independent tool from the same pixels, so no conversion of ours
  // takes part in the reference.
  const Picture grey = fromPnm(convert("ppmtopgm in > out", toPnm(colour)));
  for (const auto& [format, picture] :
       {std::pair{FMT_JPEG_444, &colour}, {FMT_JPEG_422, &colour}, {FMT_JPEG_420, &colour}, {FMT_JPEG_444, &grey}}) {
    // Here the reference is the picture before saving, so the error includes the coding loss. The
    // limit therefore rises with the factor, from 2.0 at factor 2 to 12.0 at 255.
    for (const auto& [factor, meanError] : {std::pair{2, 2.0}, {50, 5.0}, {255, 12.0}}) {
      for (const uint32_t method : {uint32_t{SAVEF2_NO_SIMD}, uint32_t{SAVEF2_NO_SSE}, 0U}) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", factor " << factor << ", method " << method);
        EXPECT_LE(difference(djpeg(savePicture(*picture, format, factor, 0, method)), *picture).mean, meanError);
      }
    }
  }
}

TEST(Interchange, TwelveBitFilesPassInBothDirections) {
  const Picture picture = fromPnm(readFile(PHOTOGRAPHS + "flower_small.g.depth12.pgm"));
  // This tool may write to its error stream, so only its exit status and its output count.
  const auto theirView = [](const Blob& file) { return fromPnm(convert("jpeg in out", file, false)); };
  const Blob theirs = convert("jpeg -q 90 -h in out", toPnm(picture), false);
  const Blob ours = savePicture(picture, FMT_JPEG_444, 10);
  // Each file is decoded by both sides and the results compared, which cancels the coding loss and
  // permits the narrow limits. That ours also resembles the source picture is checked separately
  // below.
  for (const Blob& file : {theirs, ours}) {
    const Difference error = difference(loadPicture(file), theirView(file));
    EXPECT_LE(error.max, 6);
    EXPECT_LE(error.mean, 0.8);
  }
  EXPECT_LE(difference(theirView(ours), picture).mean, 6) << "a quarter of the coarsest step, which is 24";
}

TEST(Interchange, DjpegReadsEachAvi1Field) {
  const Picture picture = photograph(64, 45);
  for (const uint32_t tables : {0U, uint32_t{BUFSAVE_NO_DHT}}) {
    const Blob frame = BufferSave{picture, FMT_JPEG_422, 5, BUFSAVE_TWO_FIELDS | BUFSAVE_AVI1 | tables}.stream();
    // The first field's size stands behind SOI (2 bytes), the APP0 marker and length (4), the
    // letters AVI1 (4) and two single bytes, thus at offset 12. It is also the offset at which the
    // second field begins.
    const size_t firstSize = load<uint32_t>(&frame[12], ByteOrder::Big);
    // Each field is a complete JPEG file of every other row. With 45 rows the fields differ in
    // height: 23 rows in the first and 22 in the second.
    EXPECT_LE(difference(djpeg(slice(frame, 0, firstSize)), rowsOf(picture, 0, 2)).mean, 2.5);
    EXPECT_LE(difference(djpeg(slice(frame, firstSize)), rowsOf(picture, 1, 2)).mean, 2.5);
  }
}

TEST(Interchange, LongScrambledDataLoadsFromPagesThatCannotBeWritten) {
  const Picture picture = noisePicture(300, 300, 24);
  const Blob stream = BufferSave{picture, FMT_KELM, QF_PRESET_1}.stream();
  ASSERT_GT(stream.size(), 2 * 65536U);
  void* const pages = mmap(nullptr, stream.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  std::ranges::copy(stream, static_cast<uint8_t*>(pages));
  // The copy has to come first, since from here on a write to these pages ends the process. A
  // loader that unscrambles its input in place would therefore not get through this test.
  ASSERT_EQ(mprotect(pages, stream.size(), PROT_READ), 0);
  EXPECT_LE(difference(BufferLoad{300, 300, 24}.picture({static_cast<uint8_t*>(pages), stream.size()}), picture).mean,
            4);
  munmap(pages, stream.size());
}

}  // namespace
}  // namespace zokap::test
