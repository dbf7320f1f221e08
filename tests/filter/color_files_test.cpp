// CMYK, YCCK and CIELab files, against what djpeg makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "filter/support.h"

namespace zokap::test {
namespace {

// Checks colour conversion against the libjpeg tools, so cjpeg, djpeg and jpegtran must be on the
// machine. In one direction, four-component files are pieced together from grey cjpeg files,
// loaded, and compared with djpeg's picture of the same inks. In the other, saved CIELab files are
// relabelled so that djpeg shows their raw components. The last test needs no tools and compares a
// round trip with its source.
constexpr int WIDTH = 150;
constexpr int HEIGHT = 43;
constexpr uint8_t SOF0 = 0xC0, SOS = 0xDA, APP0 = 0xE0, APP14 = 0xEE;

// Plain stores the ink amounts as they are, and AdobeCmyk stores 255 minus each. AdobeYcck stores
// luma and two colour differences made from the first three inks, with the fourth inverted.
enum class Inks { Plain, AdobeCmyk, AdobeYcck };

// Every call writes its input to the same name, so one folder serves one command at a time.
Blob output(const TempDir& folder, const std::string& command, const Blob& input) {
  writeFile(folder / "in", input);
  const auto outcome = folder.run(command + " in");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  return blobOf(outcome.out);
}

// Gives the first match from the start of the file, or end() if there is none. The callers use the
// result at once, so the marker has to be present.
Blob::iterator findMarker(Blob& file, uint8_t code) { return std::ranges::search(file, Blob{0xFF, code}).begin(); }

void removeSegment(Blob& file, uint8_t code) {
  const auto segment = findMarker(file, code);
  // The length counts its own two bytes but not the marker: a JFIF segment of length 16 loses 18
  // bytes. Only the low length byte is read, so the segment must be shorter than 256 bytes.
  file.erase(segment, segment + 2 + segment[3]);
}

// Puts an Adobe segment in the place of the JFIF one.
void labelAsAdobe(Blob& file, uint8_t transform) {
  removeSegment(file, APP0);
  // Goes right behind the two bytes of SOI. The length 14 covers everything after the marker, and
  // the last byte tells a reader which colour transform to undo.
  file.insert(file.begin() + 2, {0xFF, APP14, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform});
}

// Tinted paper with bars of black text, in the stored form of its four components.
std::vector<Picture> pageComponents(Inks inks) {
  const Picture tint = smoothPicture(WIDTH, HEIGHT, 24);
  std::vector<Picture> planes(4, Picture(WIDTH, HEIGHT, 8));
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const double c = tint.sample(3 * x, y), m = tint.sample(3 * x + 1, y), ye = tint.sample(3 * x + 2, y);
      // Full black for 4 columns out of every 12, and in between a grey that grows with the row,
      // up to 84 in the last.
      const double k = x / 4 % 3 == 0 ? 255 : 2 * y;
      const double luma = 0.299 * c + 0.587 * m + 0.114 * ye;
      std::array stored{c, m, ye, k};
      if (inks == Inks::AdobeCmyk) stored = {255 - c, 255 - m, 255 - ye, 255 - k};
      // The inks stand in for red, green and blue in the usual JFIF formula. Equal inks of 100
      // give a luma of 100 and both differences 128.
      if (inks == Inks::AdobeYcck) stored = {luma, (ye - luma) / 1.772 + 128, (c - luma) / 1.402 + 128, 255 - k};
      // Rounding can go one past the range: with `ye` at 255 and the other two at 0, the second
      // component is 255.5, which rounds to 256 and is clamped to 255.
      for (int i = 0; i < 4; ++i) planes[i].setSample(x, y, std::clamp<int>(std::lround(stored[i]), 0, 255));
    }
  }
  return planes;
}

Picture halved(const Picture& plane) {
  // Odd sizes round up, as JPEG does for subsampled components: 43 rows become 22, the last taken
  // from row 42.
  Picture half((plane.width + 1) / 2, (plane.height + 1) / 2, 8);
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) half.setSample(x, y, plane.sample(2 * x, 2 * y));
  }
  return half;
}

// cjpeg writes no four-component files, so this joins the scans of four grey ones, which share their tables.
// YCCK gets halved chroma, as is usual.
Blob pageFile(const TempDir& folder, Inks inks) {
  const bool ycck = inks == Inks::AdobeYcck;
  // With chroma at 1 x 1, a factor of 2 x 2 for the first and fourth components is what makes the
  // chroma half size.
  const uint8_t full = ycck ? 0x22 : 0x11;
  const std::vector<Picture> planes = pageComponents(inks);
  Blob file;
  for (uint8_t c = 0; c < 4; ++c) {
    const bool chroma = ycck && (c == 1 || c == 2);
    Blob grey = output(folder, "cjpeg -quality 95", toPnm(chroma ? halved(planes[c]) : planes[c]));
    const auto scan = findMarker(grey, SOS);
    // Byte 5 of the scan header is the component's id, which must match the ids 1 to 4 in the
    // frame header written below.
    scan[5] = c + 1;
    // The first file brings SOI and the tables, the later ones only their scans. Each but the last
    // drops its final two bytes, the EOI marker, which would end the image early.
    file.insert(file.end(), c == 0 ? grey.begin() : scan, c == 3 ? grey.end() : grey.end() - 2);
  }
  removeSegment(file, SOF0);
  // The length 20 is 8 bytes plus 3 for each of four components. Height and width are written as
  // one low byte each, so both constants must stay below 256.
  file.insert(file.begin() + 2,
              {0xFF, SOF0, 0, 20, 8, 0, HEIGHT, 0, WIDTH, 4, 1, full, 0, 2, 0x11, 0, 3, 0x11, 0, 4, full, 0});
  labelAsAdobe(file, ycck ? 2 : 0);
  return file;
}

TEST(ColorFiles, FourComponentsTakenForRgbShowTheFirstAsGrey) {
  const TempDir folder;
  const Picture loaded = loadPicture(pageFile(folder, Inks::Plain), {.flags = LOADF_RGB});
  const Picture cyan = pageComponents(Inks::Plain)[0];
  // All three samples of a pixel are held against one cyan value: samples 6, 7 and 8 against pixel
  // 2.
  for (int i = 0; i < loaded.samplesPerRow(); ++i) EXPECT_NEAR(loaded.sample(i, 5), cyan.sample(i / 3, 5), 4);
}

TEST(ColorFiles, FourComponentsLoadAsDjpegShowsThem) {
  const TempDir folder;
  for (const Inks inks : {Inks::Plain, Inks::AdobeCmyk, Inks::AdobeYcck}) {
    // djpeg takes all inks as inverted, so it is shown the Adobe form of the plain page.
    const Blob reference = pageFile(folder, inks == Inks::Plain ? Inks::AdobeCmyk : inks);
    const Picture expected = fromPnm(output(folder, "djpeg -dct float -nosmooth", reference));
    for (const char* arrangement : {"cat", "jpegtran", "jpegtran -progressive"}) {
      Blob file = output(folder, arrangement, pageFile(folder, inks));
      // Must come after the arrangement, since jpegtran writes an Adobe segment of its own for
      // CMYK files.
      if (inks == Inks::Plain) removeSegment(file, APP14);
      for (const uint32_t flags : {0U, uint32_t{LOADF_NO_SSE}, uint32_t{LOADF_NO_SIMD}}) {
        SCOPED_TRACE(testing::Message() << "inks " << int(inks) << ", " << arrangement << ", flags " << flags);
        const Picture loaded = loadPicture(file, {.flags = flags});
        const Difference error = difference(loaded, expected);
        EXPECT_LE(error.max, 6);
        EXPECT_LE(error.mean, 1.0);
      }
    }
  }
}

// Labelled as RGB, the file shows djpeg its components as they are.
TEST(ColorFiles, CielabFilesHoldTheValuesOfT42) {
  const TempDir folder;
  const struct {
    // L is scaled by 255 / 100, a by 255 / 170 around 128, and b by 255 / 200 around 96. Red, at
    // about 53.2, 80 and 67.2, becomes 136, 248 and 182.
    std::array<int, 3> bgr, lab;
  } colors[] = {{{255, 255, 255}, {255, 128, 96}}, {{0, 0, 0}, {0, 128, 96}}, {{0, 0, 255}, {136, 248, 182}}};
  for (const auto& [bgr, lab] : colors) {
    Picture picture(19, 17, 24);
    for (int y = 0; y < picture.height; ++y) {
      for (int i = 0; i < picture.samplesPerRow(); ++i) picture.setSample(i, y, bgr[i % 3]);
    }
    for (const int format : {FMT_LAB_JPEG_444, FMT_LAB_JPEG_422, FMT_LAB_JPEG_420}) {
      Blob file = savePicture(picture, format, 2);
      labelAsAdobe(file, 0);
      const Picture components = fromPnm(output(folder, "djpeg", file));
      // Looks at the last pixel of the last row. Pictures hold blue first, so the first component,
      // which djpeg puts out as red, is at offset 2.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(components.row(16)[3 * 18 + 2 - c], lab[c], 2) << format << ' ' << c;
    }
  }
}

TEST(ColorFiles, CielabRoundTripsAndLeavesTheRowsAlone) {
  const Picture original = smoothPicture(WIDTH, HEIGHT, 24);
  for (const int format : {FMT_LAB_JPEG_444, FMT_LAB_JPEG_422, FMT_LAB_JPEG_420}) {
    Picture rows = original;
    const ZokapBitmapInfoHeader header{
        .biSize = sizeof header, .biWidth = WIDTH, .biHeight = -HEIGHT, .biBitCount = 24};
    Blob file(2 * rows.pixels.size());
    // Goes in as the room in the buffer and comes back as the length of the file.
    auto size = static_cast<uint32_t>(file.size());
    ASSERT_EQ(fltSaveBuffer(rows.pixels.data(), &header, file.data(), &size, 2, 0, format, nullptr, 0), STATUS_OK);
    file.resize(size);
    // The conversion to Lab must not be done in the caller's rows.
    EXPECT_EQ(rows, original);
    EXPECT_LE(difference(loadPicture(file), original).mean, format == FMT_LAB_JPEG_444 ? 1.5 : 3.0) << format;
  }
}

}  // namespace
}  // namespace zokap::test
