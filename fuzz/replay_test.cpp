// The fuzz targets without a fuzzer, so that every build runs them: on the inputs that once failed, and on sizes that
// wrap around where size_t has 32 bits.
#include <gmock/gmock.h>

#include "filter/segments.h"
#include "geometry/dib/header.h"
#include "metadata/tiff/tags.h"
#include "support/tiff_files.h"
#include "targets.h"

namespace zokap::test {
namespace {

using namespace std::string_view_literals;

// The folder that directly holds a file names its target, so load/7 below the regressions goes to
// the "load" target. The trace adds the file's path to every failure reported while that file is
// replayed.
TEST(Replay, RegressionInputs) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZOKAP_REGRESSIONS)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    checkInput(entry.path().parent_path().filename().string(), readFile(entry.path().string()));
    ++replayed;
  }
  // A wrong or empty folder would otherwise replay nothing and pass.
  EXPECT_GT(replayed, 0);
}

// The square is 2^32, which is 0 in 32 bits. With 16 added to both sides, 65552 * 65552 leaves
// 2097408, which looks like a plausible size.
constexpr uint32_t WRAPS_SQUARED = 0x1'0000;
// At four bytes each this many values take 0x1'0000'0004 bytes, which 32 bits cut to 4.
constexpr uint32_t WRAPS_AS_LONGS = 0x4000'0001;
// A piece of 32 bytes that starts here ends at 0x10 once the sum has wrapped, so comparing that
// end with the file's size would not notice it.
constexpr uint32_t NEAR_THE_END = 0xFFFF'FFF0;

Blob smallJpeg() { return savePicture(smoothPicture(16, 16, 8), FMT_JPEG_444, 50); }

// The two bytes cut off are the small JPEG's own start marker, since the new segments have to
// stand directly behind the one start marker.
Blob jpegWith(const Blob& segments) { return marker(MKR_SOI) + segments + slice(smallJpeg(), 2); }

// A side of 0x8000 gives 2^30 coefficients per component, so four components need 2^32, which
// wraps to 0. A side of 46344 gives 2147766336 for one component, which at two bytes each wraps to
// 565376.
Blob progressive(int side, const Blob& components) {
  return joined({marker(MKR_SOI), flatQuantTable(1), frameHeader(MKR_SOF2, side, side, Blob(components.size(), 0x11)),
                 huffmanTable(0, {1}, {0}), scanHeader(components, 0, 0), Blob(64), marker(MKR_EOI)});
}

// A grey JPEG page that would load without the changes.
Blob tiffWith(TiffFields changes) {
  TiffBuilder tiff;
  const Blob data = smallJpeg();
  // Inserting leaves a field that is already there as it is, so a changed field wins over its
  // default.
  changes.insert({{TAG_IMAGE_WIDTH, longs({16})},
                  {TAG_IMAGE_LENGTH, longs({16})},
                  {TAG_BITS_PER_SAMPLE, shorts({8})},
                  {TAG_COMPRESSION, shorts({7})},
                  {TAG_PHOTOMETRIC, shorts({1})},
                  {TAG_STRIP_OFFSETS, longs({tiff.addData(data)})},
                  {TAG_STRIP_BYTE_COUNTS, longs({uint32_t(data.size())})}});
  tiff.addPage(changes);
  return tiff.bytes;
}

// The second page is where Exif keeps the thumbnail. It has 64 bytes of pixels whatever size it
// declares. A row of 0x5555'5556 pixels at three bytes each wraps to 2 bytes.
Blob exifThumbnail(uint32_t width, uint32_t height) {
  TiffBuilder tiff;
  const uint32_t pixels = tiff.addData(Blob(64));
  tiff.addPage({{TAG_ORIENTATION, shorts({1})}});
  tiff.addPage({{TAG_IMAGE_WIDTH, longs({width})},
                {TAG_IMAGE_LENGTH, longs({height})},
                {TAG_BITS_PER_SAMPLE, shorts({8, 8, 8})},
                {TAG_COMPRESSION, shorts({1})},
                {TAG_PHOTOMETRIC, shorts({2})},
                {TAG_STRIP_OFFSETS, longs({pixels})},
                {TAG_SAMPLES_PER_PIXEL, shorts({3})},
                {TAG_STRIP_BYTE_COUNTS, longs({64})}});
  return jpegWith(segment(MKR_APP1, blobOf("Exif\0\0"sv) + tiff.bytes));
}

// Both arguments are four bytes, the highest first. For a stream of 0x40 bytes, a piece of 32
// bytes at 0xFFFF'FFF0 has the wrapped end 0x10, which lies within the stream.
Blob flashPix(std::string_view size, std::string_view pieceOffset) {
  return jpegWith(segment(MKR_APP2, blobOf("FPXR\0\0\1\0\1"sv) + blobOf(size) + blobOf("\0/\0\0\0"sv)) +
                  segment(MKR_APP2, blobOf("FPXR\0\0\2\0\0"sv) + blobOf(pieceOffset) + Blob(32)));
}

// The inner call just puts the header in front of 2048 zeros, which leave room for a palette of
// 256 four-byte colours.
Blob dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression) {
  return inputOf(DibChoices{}, inputOf(ZokapBitmapInfoHeader{40, width, height, 1, bits, compression}, Blob(2048)));
}

TEST(Replay, SizesThatOverflow32BitsAreRefused) {
  constexpr uint16_t TAG = 270;
  const auto load = [](const Blob& file) { return inputOf(LoadChoices{}, file); };
  const auto ask = [](const Blob& file) {
    return inputOf(MetadataChoices{.tag = TAG, .comment = CMT_DESCRIPTION}, file);
  };
  const BufferLoadChoices headerless{
      0,  indexOf(FORMATS, FMT_KELM_HEADERLESS),
      0,  16,
      16, {sizeof(KelmBufferHeader), WRAPS_SQUARED + 16, WRAPS_SQUARED + 16, 0, 10, 0, 0x10}};
  // The colour table at the end wraps as well: (0x8000'0000 + 190) * 190 * 3 is 108300 in 32 bits,
  // exactly the padding that the input asks for.
  const struct {
    const char* what;
    const char* target;
    Blob input;
    int32_t answer;
  } cases[] = {
      {"coefficients, to 0", "load", load(progressive(0x8000, {1, 2, 3, 4})), ERR_NO_MEMORY},
      {"coefficients, to a few", "load", load(progressive(46344, {1})), ERR_NO_MEMORY},
      {"page", "load",
       load(
           tiffWith({{TAG_IMAGE_WIDTH, longs({WRAPS_SQUARED + 16})}, {TAG_IMAGE_LENGTH, longs({WRAPS_SQUARED + 16})}})),
       ERR_INVALID_FILE},
      {"strip list", "load",
       load(
           tiffWith({{TAG_STRIP_OFFSETS, pointingAt(TIFF_LONG, WRAPS_AS_LONGS, 8)}, {TAG_ROWS_PER_STRIP, longs({8})}})),
       ERR_INVALID_FILE},
      {"strip's end", "load", load(tiffWith({{TAG_STRIP_OFFSETS, longs({NEAR_THE_END})}})), ERR_BUFFER_SHORT},
      {"headerless frame", "load_buffer", inputOf(headerless, Blob(64)), ERR_BUFFER_SHORT},
      {"tag value", "metadata", ask(tiffWith({{TAG, pointingAt(TIFF_LONG, WRAPS_AS_LONGS, 8)}})), ERR_READ},
      {"comment's end", "metadata", ask(tiffWith({{TAG, pointingAt(TIFF_ASCII, 32, NEAR_THE_END)}})), ERR_READ},
      {"thumbnail", "metadata", ask(exifThumbnail(WRAPS_SQUARED, WRAPS_SQUARED)), ERR_NO_STAMP},
      {"thumbnail row", "metadata", ask(exifThumbnail(0x5555'5556, 1)), ERR_NO_STAMP},
      {"FlashPix stream", "metadata", ask(flashPix("\xFF\xFF\xFF\xFE", "\0\0\0\0"sv)), ERR_NO_MEMORY},
      {"FlashPix piece's end", "metadata", ask(flashPix("\0\0\0\x40"sv, "\xFF\xFF\xFF\xF0")), ERR_BAD_EXTENSION},
      {"DIB", "dib", dib(WRAPS_SQUARED, WRAPS_SQUARED, 8, BI_RGB), ERR_NO_MEMORY},
      {"DIB row", "dib", dib(WRAPS_AS_LONGS, 1, 32, BI_RGB), ERR_NO_MEMORY},
      {"DIB of runs", "dib", dib(WRAPS_SQUARED, WRAPS_SQUARED, 8, BI_RLE8), ERR_NO_MEMORY},
      {"DIB of planes", "dib", dib(2 * WRAPS_SQUARED, 2 * WRAPS_SQUARED, 12, fourCc("I420")), ERR_NO_MEMORY},
      {"colour table", "color_table",
       inputOf(ColorTableChoices{1, 190 * 190 * 3}, tiffWith({{TAG_IMAGE_WIDTH, longs({0x8000'0000 + 190})},
                                                              {TAG_IMAGE_LENGTH, longs({190})},
                                                              {TAG_SAMPLES_PER_PIXEL, shorts({3})}})),
       ERR_READ},
  };
  for (const auto& [what, target, input, answer] : cases) {
    SCOPED_TRACE(what);
    // One input can yield several codes, and the expected one has to be among them.
    EXPECT_THAT(checkInput(target, input).entries(), testing::Contains(answer));
  }
}

}  // namespace
}  // namespace zokap::test
