/*
 * Builds the small files on which the robustness tests run. Some are saved by the module, the
 * others assembled here by functions without arguments, and withFile() picks the way and stores
 * the bytes in the sample. The list and the YCCK sample are each built at their first use and then
 * shared, read-only, for the rest of the program.
 */
#include "robustness/samples.h"

#include "codec/formats.h"
#include "filter/buffers.h"
#include "filter/tile_pages.h"
#include "robustness/operations.h"

namespace zokap::test {
namespace {

using namespace std::string_view_literals;

// Blocks of 8 by 8 that cover the sample size: 19 / 8 and 18 / 8 both round up to 3.
constexpr int BLOCKS_ACROSS = 3;
constexpr int BLOCKS_DOWN = 3;

// With these tables, a block of blocks() is a DC difference of three bits and one AC coefficient of two.
Blob headersOf(const Blob& factors) {
  return joined({flatQuantTable(16), huffmanTable(0x00, {1}, {3}), huffmanTable(0x10, {1, 1}, {0x00, 0x02}),
                 frameHeader(MKR_SOF0, SAMPLE_WIDTH, SAMPLE_HEIGHT, factors)});
}

Blob blocks(int count) {
  std::string bits;
  // By JPEG's sign rule 110 is +6 and 011 is -4, so the DC value of a lone component runs 6, 2, -2
  // over the first row. The last 0 ends the block.
  for (int i = 0; i < count; ++i) bits += i % 3 == 0 ? "0 110  10 11  0" : "0 011  10 00  0";
  return codedBits(bits);
}

Blob withRestarts() {
  // With one component a coding unit is one block, so the interval of three is a row. Each restart
  // sets the DC prediction back to zero, so the same bits serve every row.
  const Blob row = blocks(BLOCKS_ACROSS);
  return joined({marker(MKR_SOI), restartInterval(BLOCKS_ACROSS), headersOf({0x11}), scanHeader(), row,
                 marker(MKR_RST0), row, marker(MKR_RST0 + 1), row, marker(MKR_EOI)});
}

Blob scanPerComponent() {
  // Each scan starts its DC prediction afresh, so one coded plane of nine blocks does for all
  // three components.
  const Blob plane = blocks(BLOCKS_ACROSS * BLOCKS_DOWN);
  return joined({marker(MKR_SOI), headersOf({0x11, 0x11, 0x11}), scanHeader({1}), plane, scanHeader({2}), plane,
                 scanHeader({3}), plane, marker(MKR_EOI)});
}

// A template, because handMade points to a function without parameters. Transform 0 makes the CMYK
// sample, 2 the YCCK one. The components share a scan, which holds 4 * 9 = 36 blocks.
template <uint8_t ADOBE_TRANSFORM>
Blob fourComponents() {
  return joined({marker(MKR_SOI), segment(MKR_APP14, blobOf("Adobe") + Blob{0, 100, 0, 0, 0, 0, ADOBE_TRANSFORM}),
                 headersOf(Blob(4, 0x11)), scanHeader({1, 2, 3, 4}), blocks(4 * BLOCKS_ACROSS * BLOCKS_DOWN),
                 marker(MKR_EOI)});
}

Blob losslessWithRestarts() {
  // 5 * 19 = 95 samples are five whole lines, so the 18 lines fall into intervals of 5, 5, 5 and
  // 3.
  return losslessStream(smoothPicture(SAMPLE_WIDTH, SAMPLE_HEIGHT, 8),
                        {.predictor = 6, .restartInterval = 5 * SAMPLE_WIDTH});
}

template <int32_t FORMAT, uint32_t FLAGS>
Blob twoFields() {
  return BufferSave{smoothPicture(SAMPLE_WIDTH, SAMPLE_HEIGHT, 24), FORMAT, 60, BUFSAVE_TWO_FIELDS | FLAGS}.stream();
}

// A progressive TIFF tile that reaches right of the picture, with coefficients there that later scans refine.
Blob wideProgressiveTile() {
  // The 4:2:0 coding units are 16 pixels wide, four across the tile, and the picture's 19 columns
  // reach only the second. Noise gives the other two coefficients as well.
  constexpr int TILE_WIDTH = 64;
  constexpr int TILE_LENGTH = 32;
  const Blob stream = savePicture(noisePicture(TILE_WIDTH, TILE_LENGTH, 24), FMT_JPEG_420, 60, 5);
  return tilePageOver({SAMPLE_WIDTH, SAMPLE_HEIGHT, TILE_WIDTH, TILE_LENGTH, 8, 3}, stream,
                      {{0, static_cast<uint32_t>(stream.size())}});
}

// A JFXX thumbnail takes the place of the indexed one before it. The FlashPix list names a stream of four bytes, of
// which three follow.
Blob extensionSegments() {
  const Blob image = withRestarts();
  // The sv literals keep the zeros at which a plain C string would end. The palette takes 256 * 3
  // = 768 bytes, the 2 by 1 pixels two more. The slice drops the image's own SOI, as the stream
  // has one already.
  return joined({marker(MKR_SOI), segment(MKR_APP0, blobOf("JFXX\0\x11\2\1"sv) + randomBytes(768 + 2, 1)),
                 segment(MKR_APP0, blobOf("JFXX\0\x10"sv) + image),
                 segment(MKR_APP2, blobOf("FPXR\0\0\1\0\1\0\0\0\4-a\0\0\0"sv)),
                 segment(MKR_APP2, blobOf("FPXR\0\0\2\0\0\0\0\0\0abc"sv)), slice(image, 2)});
}

// A TIFF file with metadata gets a second page, so that there is a chain to walk and a page to delete.
Sample withFile(Sample sample) {
  if (sample.handMade) {
    sample.file = sample.handMade();
    return sample;
  }
  Host host(sample, {});
  EXPECT_EQ(saveSample(host, 1), STATUS_OK) << sample.name;
  if (isTiffFormat(sample.format) && sample.hasMetadata) {
    EXPECT_EQ(saveSample(host, 2), STATUS_OK) << sample.name;
  }
  sample.file = host.file();
  return sample;
}

std::vector<Sample> makeSamples() {
  // Fields left out take Sample's defaults, such as 24 bits and quality 60. Designated
  // initialisers must keep the order in which Sample declares its fields. The first entry also
  // serves thread_end_test.cpp as its file to describe.
  std::vector<Sample> all{
      {.name = "JPEG", .format = FMT_JPEG_420},
      {.name = "JPEG with metadata", .format = FMT_JPEG_444, .bits = 8, .stampBits = 24, .hasMetadata = true},
      {.name = "12-bit JPEG", .format = FMT_JPEG_444, .bits = 12},
      {.name = "progressive JPEG", .format = FMT_JPEG_422, .passes = 5},
      {.name = "lossless JPEG", .format = FMT_JPEG_444, .bits = 16, .quality = QF_LOSSLESS},
      {.name = "CIELab", .format = FMT_LAB_JPEG_420},
      {.name = "Exif, RGB thumbnail", .format = FMT_EXIF_JPEG_420, .stampBits = 24, .hasMetadata = true},
      {.name = "Exif, YCbCr thumbnail", .format = FMT_EXIF_JPEG_422, .saveFlags2 = SAVEF2_YCC_STAMP, .stampBits = 24},
      {.name = "Exif, JPEG thumbnail", .format = FMT_EXIF_JPEG_422, .saveFlags2 = SAVEF2_JPEG_STAMP, .stampBits = 24},
      {.name = "KELM", .format = FMT_KELM, .stampBits = 8},
      {.name = "half-height KELM", .format = FMT_KELM, .quality = QF_PRESET_7},
      {.name = "progressive KELM", .format = FMT_KELM, .quality = QF_PRESET_7, .passes = 4},
      {.name = "TIFF pages", .format = FMT_TIFF_JPEG_422, .stampBits = 24, .hasMetadata = true},
      {.name = "TIFF tiles", .format = FMT_TIFF_JPEG_420, .saveFlags2 = SAVEF2_TILES | SAVEF2_OLD_JPEG},
      {.name = "TIFF KELM pages", .format = FMT_TIFF_KELM, .saveFlags2 = SAVEF2_MOTOROLA, .hasMetadata = true},
      {.name = "restarts", .format = FMT_JPEG_444, .bits = 8, .handMade = withRestarts},
      {.name = "lossless restarts", .format = FMT_JPEG_444, .bits = 8, .handMade = losslessWithRestarts},
      {.name = "a scan per component", .format = FMT_JPEG_444, .handMade = scanPerComponent},
      {.name = "CMYK", .format = FMT_JPEG_444, .handMade = fourComponents<0>},
      {.name = "JPEG fields",
       .format = FMT_JPEG_422,
       .handMade = twoFields<FMT_JPEG_422, BUFSAVE_AVI1 | BUFSAVE_NO_DHT>},
      {.name = "KELM fields", .format = FMT_KELM, .handMade = twoFields<FMT_KELM, 0>},
      {.name = "progressive tile wider than the picture", .format = FMT_TIFF_JPEG_420, .handMade = wideProgressiveTile},
      {.name = "JFXX and FlashPix", .format = FMT_JPEG_444, .bits = 8, .stampBits = 8, .handMade = extensionSegments},
  };
  std::ranges::transform(all, all.begin(), withFile);
  return all;
}

}  // namespace

const std::vector<Sample>& samples() {
  static const std::vector<Sample> all = makeSamples();
  return all;
}

const Sample& ycckSample() {
  static const Sample sample = withFile({.name = "YCCK", .format = FMT_JPEG_444, .handMade = fourComponents<2>});
  return sample;
}

}  // namespace zokap::test
