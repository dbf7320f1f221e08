// TIFF files against libtiff's tools, in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "filter/support.h"
#include "filter/tiff_changes.h"
#include "metadata/tiff/tags.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

// Neither size is a multiple of the 16, 32, 48, 64 or 256 used below, so the last strips and the
// edge tiles are partial: 75 rows in strips of 16 leave 11.
constexpr int WIDTH = 150;
constexpr int HEIGHT = 75;

class TiffLibtiff : public testing::Test {
 protected:
  // An expectation rather than an assertion: after a failed command the test goes on with whatever
  // output there is, and the message carries the command and its error text.
  std::string run(const std::string& command) {
    const auto outcome = dir.run(command);
    EXPECT_EQ(outcome.status, 0) << command << '\n' << outcome.err;
    return outcome.out;
  }

  // One uncompressed page, with the picture's samples under the given meaning.
  void writePlainTiff(const std::string& name, const Blob& samples, uint32_t photometric) {
    // Samples per pixel follow from the blob's size: 45000 samples over 150 x 75 = 11250 pixels
    // make 4. The size must be a whole multiple of the pixel count.
    const uint32_t count = samples.size() / (WIDTH * HEIGHT);
    TiffBuilder tiff;
    const uint32_t data = tiff.addData(samples);
    // Compression and rows per strip are left to TIFF's defaults, uncompressed and all rows in one
    // strip, so one offset and one byte count suffice.
    tiff.addPage({{TAG_IMAGE_WIDTH, shorts({WIDTH})},
                  {TAG_IMAGE_LENGTH, shorts({HEIGHT})},
                  {TAG_BITS_PER_SAMPLE, shorts(Numbers(count, 8))},
                  {TAG_PHOTOMETRIC, shorts({photometric})},
                  {TAG_STRIP_OFFSETS, longs({data})},
                  {TAG_SAMPLES_PER_PIXEL, shorts({count})},
                  {TAG_STRIP_BYTE_COUNTS, longs({uint32_t(samples.size())})}});
    writeFile(dir / name, tiff.bytes);
  }

  // Page `index` of a file as libtiff decodes it.
  Picture decodedByLibtiff(const std::string& name, int index = 0) {
    // tiffcp counts pages from 0, so index 1 is the page that our loader calls 2. -s forces strips
    // even for tiled input, and && lets a failure of either tool reach the exit status.
    run("tiffcp -c none -s " + name + "," + std::to_string(index) + " plain.tif && tifftopnm plain.tif > plain.pnm");
    return fromPnm(readFile(dir / "plain.pnm"));
  }

  // The -D has tiffinfo read the image data too, not just the directories. Its output goes through
  // a file because a pipe would report awk's exit status instead of tiffinfo's.
  Numbers listedWidths(const std::string& name) {
    std::istringstream listing(run("tiffinfo -D " + name + " > listing && awk '/Image Width:/ { print $3 }' listing"));
    Numbers widths;
    for (uint32_t width = 0; listing >> width;) widths.push_back(width);
    return widths;
  }

  TempDir dir;
};

// The samples are the tail of the PNM file, so its header is skipped without being parsed; this
// counts on one byte per sample. With black, a 0 follows every third sample: r, g, b becomes r, g,
// b, 0.
Blob samplesOf(const Picture& picture, bool withBlack = false) {
  const Blob pnm = toPnm(picture);
  Blob samples;
  for (auto at = pnm.end() - picture.samplesPerRow() * picture.height; at != pnm.end(); ++at) {
    samples.push_back(*at);
    if (withBlack && samples.size() % 4 == 3) samples.push_back(0);
  }
  return samples;
}

TEST_F(TiffLibtiff, LoadsWhatTiffcpWrites) {
  const Picture grey = smoothPicture(WIDTH, HEIGHT, 8);
  const Picture color = smoothPicture(WIDTH, HEIGHT, 24);
  // Chroma is subsampled just where tiffcp turns RGB into YCbCr; "jpeg:r" keeps the samples RGB.
  const struct {
    const char* compression;
    uint32_t photometric;
    Blob samples;
    bool subsampled = false;
  } kinds[] = {
      {"jpeg:95", PHOTOMETRIC_BLACK_IS_ZERO, samplesOf(grey)}, {"jpeg:95", PHOTOMETRIC_WHITE_IS_ZERO, samplesOf(grey)},
      {"jpeg:95", PHOTOMETRIC_RGB, samplesOf(color), true},  // becomes YCbCr
      {"jpeg:r:95", PHOTOMETRIC_RGB, samplesOf(color)},        {"jpeg:95", PHOTOMETRIC_CMYK, samplesOf(color, true)},
  };
  for (const auto& kind : kinds) {
    writePlainTiff("in.tif", kind.samples, kind.photometric);
    // On 150 x 75 pixels, tiles of 64 x 32 make a grid of 3 by 3, those of 256 x 32 one column of
    // 3, those of 32 x 256 one row of 5. -B writes big-endian files.
    for (const char* cut : {"-r 1000", "-r 16 -B", "-t -w 64 -l 32", "-t -B", "-t -w 256 -l 32", "-t -w 32 -l 256"}) {
      // Naming the input twice gives a file of two pages, so that loading page 2 has to follow the
      // chain of directories.
      const std::string command = std::string("tiffcp -c ") + kind.compression + " " + cut + " in.tif in.tif out.tif";
      SCOPED_TRACE(command + ", photometric " + std::to_string(kind.photometric));
      run(command);
      const Loaded loaded = loadFile(readFile(dir / "out.tif"), {.pageNumber = 2});
      EXPECT_EQ(loaded.status, STATUS_COMPLETE);
      EXPECT_EQ(loaded.info.pageCount, 2);
      // libtiff interpolates chroma where we repeat it, which shows next to the filling of a partial tile.
      const Difference error = difference(loaded.picture, decodedByLibtiff("out.tif", 1));
      EXPECT_LE(error.mean, kind.subsampled ? 2.5 : 0.75);
      // With subsampled chroma single samples may differ widely at edges, so there just the mean
      // is held to a limit.
      EXPECT_TRUE(kind.subsampled || error.max <= 3) << error.max;
    }
  }
}

TEST_F(TiffLibtiff, DecodesWhatWeWrite) {
  // The tolerance is the largest error of a sample against the picture before saving, so it covers
  // the coding loss as well and grows with the subsampling.
  const std::tuple<int, int32_t, int> kinds[] = {
      {8, FMT_TIFF_JPEG_444, 4}, {24, FMT_TIFF_JPEG_444, 8}, {24, FMT_TIFF_JPEG_422, 10}, {24, FMT_TIFF_JPEG_420, 14}};
  for (const auto& [bits, format, tolerance] : kinds) {
    for (const auto& [tileWidth, tileHeight] : {std::pair{0, 0}, {0, 32}, {64, 48}, {32, 0}}) {
      const Picture picture = smoothPicture(WIDTH, HEIGHT, bits);
      Save save(picture, format, 3);
      // The byte order varies along with the tile size: 0 x 32 and 64 x 48 are saved with the
      // Motorola flag, the other two without.
      save.request.saveFlags2 = SAVEF2_TILES | (tileHeight != 0 ? SAVEF2_MOTOROLA : 0);
      save.request.tileWidth = tileWidth;
      save.request.tileHeight = tileHeight;
      writeFile(dir / "ours.tif", save.file());
      EXPECT_LE(difference(decodedByLibtiff("ours.tif"), picture).max, tolerance)
          << bits << " bits, format " << format << ", tiles " << tileWidth << 'x' << tileHeight;
    }
  }
}

TEST_F(TiffLibtiff, ListsEveryPageAfterEachKindOfChange) {
  MemoryFiles files;
  writePlainTiff("in.tif", samplesOf(smoothPicture(WIDTH, HEIGHT, 8)), PHOTOMETRIC_BLACK_IS_ZERO);
  run("tiffcp -B -c jpeg -r 16 in.tif in.tif pages.tif");
  files["f"] = readFile(dir / "pages.tif");

  // Pages are told apart by width, so an added page needs a width that no other page has.
  const auto add = [&](int width, int32_t page, uint32_t flags) {
    Save save(smoothPicture(width, 16, 24), FMT_TIFF_JPEG_420, 10);
    save.request.pageInfo.page = page;
    save.request.saveFlags2 = flags;
    return save.run(files, "f");
  };
  // The steps build on one another: files["f"] carries the result of one change into the next, and
  // the file on disk is rewritten for tiffinfo after each.
  const auto expectPages = [&](int32_t status, const Numbers& widths) {
    EXPECT_EQ(status, STATUS_OK);
    writeFile(dir / "pages.tif", files["f"]);
    EXPECT_EQ(listedWidths("pages.tif"), widths);
  };
  expectPages(add(16, 3, 0), {WIDTH, WIDTH, 16});
  expectPages(add(32, 1, PAGEF_INSERT), {32, WIDTH, WIDTH, 16});
  expectPages(add(48, 2, PAGEF_REPLACE), {32, 48, WIDTH, 16});
  expectPages(deletePage({files.record(), "f", 1}), {48, WIDTH, 16});
  const std::vector<double> real = {2.5};
  expectPages(setTags({files.record(), "f", 2}, {tagOf(50000, TIFF_DOUBLE, real)}), {48, WIDTH, 16});
  // The text brings its own terminating NUL, which TIFF counts as part of an ASCII value.
  expectPages(setComments({files.record(), "f", -1}, {{CMT_ARTIST, std::string("somebody") + '\0'}}), {48, WIDTH, 16});

  // The last check above left pages.tif with both the tag and the comment in it.
  const std::string listing = run("tiffinfo pages.tif");
  EXPECT_NE(listing.find("Tag 50000: 2.5"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Artist: somebody"), std::string::npos) << listing;
}

}  // namespace
}  // namespace zokap::test
