// Fixed checksums of files and pixels. Every target and every instruction set must give these, so an optimisation
// that changes one byte or one pixel fails here.
#include <gtest/gtest.h>

#include "codec/cpu.h"
#include "filter/support.h"
#include "runtime/owners.h"

namespace zokap::test {
namespace {

// FNV-1a
uint32_t checksum(const Blob& bytes) {
  // Empty input gives this start value. The product below has to wrap at 32 bits, which unsigned
  // arithmetic does by definition.
  uint32_t hash = 0x811C9DC5;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x01000193;
  return hash;
}

// Smooth, flat and noisy bands, at a size that leaves partial units on both edges.
Picture mixedPicture(int bits) {
  Picture picture = smoothPicture(171, 53, bits);
  const Picture noise = noisePicture(picture.width, picture.height, bits);
  // Rows 0 to 23 stay smooth, 24 to 39 get the highest sample value, and 40 to 52 get noise.
  for (int y = 24; y < picture.height; ++y) {
    for (int i = 0; i < picture.samplesPerRow(); ++i) {
      picture.setSample(i, y, y < 40 ? picture.maxSample() : noise.sample(i, y));
    }
  }
  return picture;
}

// The second number belongs to the picture loaded back from that same file with the same method.
struct Checksums {
  uint32_t file, pixels;
};

// The position in this list is the column in byMethod, so the two have to keep the same order.
// Each entry pairs the flags for saving with those for loading, and the last sets none.
constexpr struct {
  uint32_t saveFlags2, loadFlags;
} METHODS[] = {{SAVEF2_NO_SIMD, LOADF_NO_SIMD}, {SAVEF2_NO_SSE, LOADF_NO_SSE}, {0, 0}};

// Rows that differ in passes alone share their pixel checksums, as with 8 bits at factor 15, where
// both load as 0xAEEE8BD2 in the first column. The lossless row has the same numbers for each
// method.
constexpr struct {
  int bits, format, factor, passes;
  Checksums byMethod[std::size(METHODS)];  // plain, MMX, SSE
} CASES[] = {
    {8, FMT_JPEG_444, 15, 0, {{0x701032E1, 0xAEEE8BD2}, {0x46319BAE, 0x3B384802}, {0xA030967C, 0x754D04D6}}},
    {12, FMT_JPEG_444, 4, 0, {{0x6FCD5A21, 0x404B4397}, {0x4DE486B7, 0xBF5F3244}, {0x2F0963ED, 0xC787EE7F}}},
    {24, FMT_JPEG_444, 2, 0, {{0x3DF71091, 0x20695AEC}, {0xCBDBCA7F, 0x812485E7}, {0x5D6018D3, 0x16156DC9}}},
    {24, FMT_JPEG_422, 50, 0, {{0x89DA6A11, 0x871A3533}, {0x8CD9AA1E, 0x88519F60}, {0x173ADCC9, 0xDC069DA1}}},
    {24, FMT_JPEG_420, 15, 0, {{0xD2FFFB91, 0xB8D95F5B}, {0xD1C92C3B, 0x55F3F36A}, {0x3E14E747, 0x37D381B6}}},
    {24, FMT_JPEG_420, 255, 0, {{0xE2D1A097, 0x69B305EA}, {0x903283D0, 0x063BD257}, {0x93DAB4C7, 0xC9C03687}}},
    {8, FMT_JPEG_444, 15, -1, {{0xD06EC4B8, 0xAEEE8BD2}, {0xDC854D9D, 0x3B384802}, {0x67C8B0D0, 0x754D04D6}}},
    {12, FMT_JPEG_444, 4, -1, {{0x87D3A71C, 0x404B4397}, {0x78A5BEF6, 0xBF5F3244}, {0x7DE75771, 0xC787EE7F}}},
    {24, FMT_JPEG_420, 15, -1, {{0x51E86AA7, 0xB8D95F5B}, {0x944CDACD, 0x55F3F36A}, {0x70CF4B0E, 0x37D381B6}}},
    {24, FMT_JPEG_422, 5, 3, {{0xA3502C12, 0x1926EEE3}, {0x3F754361, 0x99E548A0}, {0xF3AF702D, 0xAC1C1653}}},
    {24, FMT_LAB_JPEG_420, 15, 0, {{0x49D0543D, 0x1B376218}, {0xECD0B07E, 0x0E59E7B9}, {0x24E3928E, 0x2CAAD648}}},
    {24, FMT_KELM, QF_PRESET_3, 0, {{0xA4A6DB7C, 0xAECBB9E7}, {0x8C08155C, 0x6F2F715F}, {0x4FD493CD, 0x0DECDD6D}}},
    {24, FMT_KELM, QF_PRESET_7, 0, {{0x7EA4AD92, 0x876B1B6C}, {0x4E7C82BA, 0x2114E41A}, {0xDE7FFCBF, 0x6F72B978}}},
    {16, FMT_JPEG_444, QF_LOSSLESS, 0, {{0x2076BEBD, 0x9B6201BC}, {0x2076BEBD, 0x9B6201BC}, {0x2076BEBD, 0x9B6201BC}}},
};

TEST(Checksums, FilesAndPixelsNeverChange) {
  // The AVX2 setting outlives this test, so it is put back however the test is left.
  const ScopeExit restore([] { cpuAllowAvx2(true); });
  for (const auto& [bits, format, factor, passes, byMethod] : CASES) {
    const Picture picture = mixedPicture(bits);
    for (size_t method = 0; method < std::size(METHODS); ++method) {
      // AVX2 has no column of its own: with it or without it the same numbers are expected.
      for (const bool avx2 : {false, true}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, format " << format << ", factor " << factor << ", passes "
                                        << passes << ", method " << method << (avx2 ? ", AVX2" : ""));
        cpuAllowAvx2(avx2);
        const Blob file = savePicture(picture, format, factor, passes, METHODS[method].saveFlags2);
        EXPECT_EQ(checksum(file), byMethod[method].file);
        // The pixels come from the file just saved, so a wrong file checksum can bring a wrong
        // pixel checksum with it.
        EXPECT_EQ(checksum(loadPicture(file, {.flags = METHODS[method].loadFlags}).pixels), byMethod[method].pixels);
      }
    }
  }
}

}  // namespace
}  // namespace zokap::test
