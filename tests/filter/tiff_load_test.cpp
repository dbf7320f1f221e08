// Loading hand-built TIFF pages. Their coded data is cut out of plain files, whose pictures they must reproduce.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "filter/jpeg_streams.h"
#include "filter/metadata_support.h"
#include "metadata/tiff/tags.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

// 40 pixels are two and a half 16-pixel MCUs of 4:2:0, so the right edge is padded. 16 rows are
// exactly one such MCU row, or two rows of 8 x 8 blocks without subsampling, so strips can be
// stacked without a gap.
constexpr int WIDTH = 40;
constexpr int STRIP_ROWS = 16;

// The left operand is a copy, so chains such as SOI + tables + frame leave their parts unchanged.
Blob operator+(Blob front, const Blob& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// The right side wins where both have a tag; the tests use this to add a field to a sound page or
// to replace one.
TiffFields operator|(TiffFields fields, const TiffFields& overrides) {
  for (const auto& [tag, field] : overrides) fields[tag] = field;
  return fields;
}

const Blob SOI = {0xFF, 0xD8};
const Blob EOI = {0xFF, 0xD9};

// A JPEG file taken apart (T.81 B.2).
struct Jpeg {
  // The picture is loaded from the finished file, which works because `file` is declared before
  // `picture` and so is initialised first.
  Jpeg(const Picture& source, int32_t format, int32_t factor)
      : file(savePicture(source, format, factor)), picture(loadPicture(file)) {
    // Starts behind the SOI marker and walks the segments up to and including the scan header.
    // What follows is taken as coded data up to the EOI, so the file must have a single scan for
    // the parts to fit together again.
    auto at = file.begin() + 2;
    for (int code = 0; code != 0xDA;) {
      code = at[1];
      // A segment's length counts its own two bytes but not the marker's: bytes 00 43 mean 67, so
      // the segment takes 69.
      const Blob segment(at, at + 2 + at[2] * 256 + at[3]);
      at += segment.size();
      if (code == 0xDB || code == 0xC4) takeTables(segment);
      // The scan header joins the frame header, so `frame` is what stands between the tables and
      // the coded data. Application and comment segments are dropped.
      if (code == 0xC0 || code == 0xC3 || code == 0xDA) frame = frame + segment;
    }
    data.assign(at, file.end() - 2);
  }

  // One segment may hold several tables, so the loop runs on behind the marker and length until
  // the segment is used up.
  void takeTables(const Blob& segment) {
    tables = tables + segment;
    for (auto at = segment.begin() + 4; at != segment.end();) {
      const int id = *at++;
      const bool isQuant = segment[1] == 0xDB;
      // A quantization table is taken to have 64 one-byte entries. A Huffman table has 16 counts
      // and then as many values as they add up to: with 12 values its size is 16 + 12 = 28.
      const int size = isQuant ? 64 : std::accumulate(at, at + 16, 16);
      // The tables are filed without their id byte, in order of appearance. The id's upper half is
      // the class, 0 for DC and 1 for AC, and the AC tag directly follows the DC tag.
      separate[isQuant ? TAG_JPEG_Q_TABLES : TAG_JPEG_DC_TABLES + id / 16].emplace_back(at, at + size);
      at += size;
    }
  }

  // A complete stream in which no JFIF or Adobe segment tells what the components mean, so that
  // this is left to the directory.
  Blob withoutSegments() const { return SOI + tables + frame + data + EOI; }

  Blob file;
  Picture picture;
  Blob tables, frame, data;
  std::map<uint16_t, std::vector<Blob>> separate;
};

// Different seeds give different pictures, which lets a test notice strips or pages that were
// swapped. Equal factors let strips share their quantization tables.
Jpeg jpegOf(int32_t format, int bits = 24, uint32_t seed = 1, int32_t factor = 20) {
  return {noisePicture(WIDTH, STRIP_ROWS, bits, seed), format, factor};
}

// The rows are simply appended, so both pictures must have the same width and depth.
Picture stacked(Picture top, const Picture& bottom) {
  top.height += bottom.height;
  top.pixels = top.pixels + bottom.pixels;
  return top;
}

// The parameter is handed to the TIFF builder, so each test runs once in either byte order. Data
// gathers in `tiff` during a test, and offsets into it stay valid because data is appended.
class TiffLoad : public testing::TestWithParam<bool> {
 protected:
  // Stores the strips and returns the fields of a page around them, but adds no directory; that is
  // left to fileWith or addPage. With any sample count but 1 the photometric is YCbCr, so pages
  // with four inks must override it.
  TiffFields stripsOf(const std::vector<Blob>& strips, uint32_t compression = COMPRESSION_JPEG, uint32_t samples = 3) {
    Numbers offsets;
    Numbers sizes;
    for (const Blob& strip : strips) {
      tiff.addData(Blob(3, 0x55));  // strips need not touch
      offsets.push_back(tiff.addData(strip));
      sizes.push_back(strip.size());
    }
    // The offsets are written as 16-bit values, so strips have to begin below 65536.
    return {{TAG_IMAGE_WIDTH, shorts({WIDTH})},
            {TAG_IMAGE_LENGTH, longs({uint32_t(STRIP_ROWS * strips.size())})},
            {TAG_BITS_PER_SAMPLE, shorts(Numbers(samples, 8))},
            {TAG_COMPRESSION, shorts({compression})},
            {TAG_PHOTOMETRIC, shorts({samples == 1 ? PHOTOMETRIC_BLACK_IS_ZERO : PHOTOMETRIC_YCBCR})},
            {TAG_STRIP_OFFSETS, shorts(offsets)},
            {TAG_SAMPLES_PER_PIXEL, shorts({samples})},
            {TAG_ROWS_PER_STRIP, shorts({STRIP_ROWS})},
            {TAG_STRIP_BYTE_COUNTS, longs(sizes)}};
  }

  // Three pages of their own pictures, each in one strip; the offsets are those of their directories. Page n also has
  // the description "page n", in its directory and in a COM segment, and a thumbnail n pixels wide.
  void addThreePages(std::vector<Picture>& pictures, Numbers& offsets) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      const Jpeg jpeg = jpegOf(FMT_JPEG_444, 24, seed);
      pictures.push_back(jpeg.picture);
      const std::string name = "page " + std::to_string(seed);
      // A JFXX segment with an uncompressed RGB thumbnail of `seed` by 1 pixels, hence 3 * seed
      // bytes. The s suffix keeps the NUL inside the literal from ending the string.
      const std::string thumbnail = "JFXX\0\x13"s + char(seed) + '\1' + std::string(3 * seed, 'p');
      // The two segments go right behind a new SOI, and the file's own SOI is left out.
      const Blob strip =
          SOI + blobOf(segment(0xE0, thumbnail) + segment(0xFE, name)) + Blob(jpeg.file.begin() + 2, jpeg.file.end());
      offsets.push_back(tiff.addPage(stripsOf({strip}) | TiffFields{{TAG_IMAGE_DESCRIPTION, ascii(name)}}));
    }
  }

  // One offset for each of the given table numbers.
  TiffFields separateTablesOf(const Jpeg& jpeg, const Numbers& numbers) {
    // The numbers index the tables in their order within the JPEG file and apply to quantization,
    // DC and AC tables alike. {0, 1, 1} gives the first component table 0 and both colour
    // differences table 1, stored twice. A number without a table makes at() throw.
    TiffFields fields;
    for (const auto& [tag, tables] : jpeg.separate) {
      Numbers offsets;
      for (const uint32_t number : numbers) offsets.push_back(tiff.addData(tables.at(number)));
      fields[tag] = longs(offsets);
    }
    return fields;
  }

  // The directory goes into a copy, so that one set of strips in `tiff` can serve many variants of
  // a page.
  Blob fileWith(const TiffFields& fields) const {
    TiffBuilder whole = tiff;
    whole.addPage(fields);
    return whole.bytes;
  }

  TiffBuilder tiff{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffLoad, testing::Bool());

TEST_P(TiffLoad, EachStripBringsItsOwnTables) {
  // Factors 5 and 90 give different quantization tables. The fine strip comes back at the end, so
  // tables left over from the strip before would show in either direction.
  const Jpeg fine = jpegOf(FMT_JPEG_420, 24, 1, 5);
  const Jpeg coarse = jpegOf(FMT_JPEG_420, 24, 2, 90);
  EXPECT_EQ(loadPicture(fileWith(stripsOf({fine.file, coarse.file, fine.file}))),
            stacked(stacked(fine.picture, coarse.picture), fine.picture));
}

TEST_P(TiffLoad, LosslessPredictionRestartsWithEachStrip) {
  // Lossless coding predicts samples from their neighbours, so a value carried over from the upper
  // strip would shift the whole lower one.
  const Jpeg top = jpegOf(FMT_JPEG_444, 8, 1, QF_LOSSLESS);
  const Jpeg bottom = jpegOf(FMT_JPEG_444, 8, 2, QF_LOSSLESS);
  EXPECT_EQ(loadPicture(fileWith(stripsOf({top.file, bottom.file}, COMPRESSION_JPEG, 1))),
            stacked(top.picture, bottom.picture));
}

TEST_P(TiffLoad, AShortStripDoesNotCostTheNext) {
  const Jpeg jpeg = jpegOf(FMT_JPEG_422);
  // Cuts off the second half of the coded data, EOI included.
  const Blob cut(jpeg.file.begin(), jpeg.file.end() - jpeg.data.size() / 2);
  const Picture picture = loadPicture(fileWith(stripsOf({cut, jpeg.file})));
  // Just the rows of the second strip, 16 to 31, are compared; what the damaged strip leaves in
  // the first 16 is open.
  EXPECT_EQ(Blob(picture.row(STRIP_ROWS), picture.row(2 * STRIP_ROWS)), jpeg.picture.pixels);
}

TEST_P(TiffLoad, AnOversizedTileIsCroppedInEveryCoding) {
  // Stands for sequential, progressive and lossless streams in turn.
  for (const auto& [factor, passes] : {std::pair{20, 0}, {20, 4}, {QF_LOSSLESS, 0}}) {
    for (const int bits : {8, 12, 24}) {
      const Blob stream = savePicture(noisePicture(64, 48, bits), FMT_JPEG_420, factor, passes);
      const Picture whole = loadPicture(stream);
      // The page keeps the top left 37 x 19 of the tile's 64 x 48 pixels. Neither number is a
      // multiple of 8, so the crop runs through the middle of blocks.
      Picture expected(37, 19, bits);
      for (int y = 0; y < expected.height; ++y) {
        // Counts samples, not pixels: a row of 24-bit pixels has 37 * 3 = 111 of them.
        for (int i = 0; i < expected.samplesPerRow(); ++i) expected.setSample(i, y, whole.sample(i, y));
      }
      const TiffFields size = {{TAG_IMAGE_WIDTH, shorts({37})},
                               {TAG_IMAGE_LENGTH, shorts({19})},
                               {TAG_TILE_WIDTH, shorts({64})},
                               {TAG_TILE_LENGTH, shorts({48})}};
      // The single tile is found through the strip offset and byte count. The directory says 8
      // bits per sample even for the 12-bit streams, so the depth has to come from the stream.
      const Blob file = fileWith(stripsOf({stream}, COMPRESSION_JPEG, bits == 24 ? 3 : 1) | size);
      EXPECT_EQ(difference(loadPicture(file), expected).max, 0)
          << factor << ", " << passes << " passes, " << bits << " bits";
      // Starting over keeps the data of earlier rounds from pushing the 16-bit strip offsets up.
      tiff = TiffBuilder(GetParam());
    }
  }
}

TEST_P(TiffLoad, OlderSchemeWithSeparateTables) {
  // Both strips are saved with the same factor, so the tables of `top` are used for `bottom` too.
  // The strips hold nothing but coded data; size, sampling and tables come from the directory.
  const Jpeg top = jpegOf(FMT_JPEG_422, 24, 1);
  const Jpeg bottom = jpegOf(FMT_JPEG_422, 24, 2);
  const TiffFields color =
      stripsOf({top.data, bottom.data}, COMPRESSION_OLD_JPEG) | TiffFields{{TAG_YCBCR_SUBSAMPLING, shorts({2, 1})}};
  const Picture expected = stacked(top.picture, bottom.picture);
  EXPECT_EQ(loadPicture(fileWith(color | separateTablesOf(top, {0, 1, 1}))), expected);
  EXPECT_EQ(loadPicture(fileWith(color | separateTablesOf(top, {0, 1, 1, 0, 1, 0}))), expected) << "surplus tables";

  const Jpeg square = jpegOf(FMT_JPEG_420);
  EXPECT_EQ(loadPicture(fileWith(stripsOf({square.data}, COMPRESSION_OLD_JPEG) | separateTablesOf(square, {0, 1, 1}))),
            square.picture)
      << "YCbCr is subsampled 2 by 2 unless the page says otherwise";

  const Jpeg grey = jpegOf(FMT_JPEG_444, 8);
  // With a single sample the photometric YCbCr makes no difference, but a value that is not
  // supported is still refused.
  const TiffFields plain = stripsOf({grey.data}, COMPRESSION_OLD_JPEG, 1) | separateTablesOf(grey, {0});
  EXPECT_EQ(loadPicture(fileWith(plain)), grey.picture);
  EXPECT_EQ(loadPicture(fileWith(plain | TiffFields{{TAG_PHOTOMETRIC, shorts({PHOTOMETRIC_YCBCR})}})), grey.picture);
  EXPECT_EQ(loadFile(fileWith(plain | TiffFields{{TAG_PHOTOMETRIC, shorts({3})}})).status, ERR_INVALID_FILE);
}

TEST_P(TiffLoad, AStreamWithoutTablesTakesTheSeparateOnes) {
  const Jpeg jpeg = jpegOf(FMT_JPEG_420);
  // The stream has its frame and scan headers but no tables, under the newer compression code; the
  // fields that belong to the older scheme supply them.
  TiffFields fields = stripsOf({SOI + jpeg.frame + jpeg.data + EOI}) | separateTablesOf(jpeg, {0, 1, 1});
  EXPECT_EQ(loadPicture(fileWith(fields)), jpeg.picture);

  // Repeating the luma table's offset must give the same picture as naming it once. The two are
  // compared with each other because the true chroma table is missing from both.
  const uint32_t lumaTable = fields[TAG_JPEG_Q_TABLES].numbers[0];
  EXPECT_EQ(loadPicture(fileWith(fields | TiffFields{{TAG_JPEG_Q_TABLES, longs({lumaTable})}})),
            loadPicture(fileWith(fields | TiffFields{{TAG_JPEG_Q_TABLES, longs({lumaTable, lumaTable})}})))
      << "an only table serves the colour differences too";
}

TEST_P(TiffLoad, UnusableSeparateTablesLeaveItToTheStream) {
  const Jpeg jpeg = jpegOf(FMT_JPEG_420);
  const TiffFields fields = stripsOf({jpeg.file}, COMPRESSION_OLD_JPEG) | separateTablesOf(jpeg, {0, 1, 1});
  // The first three point beyond the file, at the list of offsets or at a table itself. The last
  // is a Huffman table with two codes of every length: the two 1-bit codes use up the code space,
  // so none is left for longer ones. In each case the strip's own complete stream must still
  // decode.
  const TiffFields faults[] = {
      {{TAG_JPEG_Q_TABLES, pointingAt(TIFF_LONG, 3, 0x7000000)}},
      {{TAG_JPEG_Q_TABLES, longs({0x7000000})}},
      {{TAG_JPEG_AC_TABLES, longs({0x7000000})}},
      {{TAG_JPEG_DC_TABLES, longs({tiff.addData(Blob(16, 2))})}},
  };
  for (const TiffFields& fault : faults)
    EXPECT_EQ(loadPicture(fileWith(fields | fault)), jpeg.picture) << &fault - faults;
}

TEST_P(TiffLoad, LabPagesLoadLikeLabFiles) {
  for (const auto& [format, factor] : {std::pair{FMT_LAB_JPEG_444, 1U}, {FMT_LAB_JPEG_420, 2U}}) {
    const Jpeg lab = jpegOf(format);
    // Without its segments the stream no longer tells that it is CIELab, so the photometric alone
    // must make the difference between this page and the ones below.
    const TiffFields stream = stripsOf({lab.withoutSegments()});
    const TiffFields bare = stripsOf({lab.data}, COMPRESSION_OLD_JPEG) | separateTablesOf(lab, {0, 1, 1}) |
                            TiffFields{{TAG_YCBCR_SUBSAMPLING, shorts({factor, factor})}};
    EXPECT_NE(loadPicture(fileWith(stream)), lab.picture) << "nothing but the directory says CIELab";
    for (const uint32_t photometric : {PHOTOMETRIC_CIELAB, PHOTOMETRIC_ITULAB}) {
      const TiffFields space = {{TAG_PHOTOMETRIC, shorts({photometric})}};
      EXPECT_EQ(loadPicture(fileWith(stream | space)), lab.picture);
      EXPECT_EQ(loadPicture(fileWith(bare | space)), lab.picture);
    }
  }
  // A single component under CIELab loads as a plain grey picture.
  const Jpeg lightness = jpegOf(FMT_JPEG_444, 8);
  EXPECT_EQ(loadPicture(fileWith(stripsOf({lightness.file}, COMPRESSION_JPEG, 1) |
                                 TiffFields{{TAG_PHOTOMETRIC, shorts({PHOTOMETRIC_CIELAB})}})),
            lightness.picture);
}

TEST_P(TiffLoad, OlderSchemeWithFourInks) {
  // The blocks of a grey picture four times as wide serve as the inks, each with a prediction of its own.
  const Jpeg blocks(smoothPicture(4 * WIDTH, STRIP_ROWS, 8), FMT_JPEG_444, 20);
  // The reference is the same coded data behind a four-component header, loaded as a JPEG file, so
  // the page need not look like anything sensible.
  const Picture inks = loadPicture(SOI + blocks.tables + frameHeader(0xC0, WIDTH, STRIP_ROWS, Blob(4, 0x11)) +
                                   scanHeader({1, 2, 3, 4}) + blocks.data + EOI);
  const TiffFields fields = stripsOf({blocks.data, blocks.data}, COMPRESSION_OLD_JPEG, 4) |
                            TiffFields{{TAG_PHOTOMETRIC, shorts({PHOTOMETRIC_CMYK})}};
  // A single table must serve all four inks just as four equal ones do.
  for (const Numbers& tables : {Numbers{0}, Numbers{0, 0, 0, 0}}) {
    EXPECT_EQ(loadPicture(fileWith(fields | separateTablesOf(blocks, tables))), stacked(inks, inks));
  }
}

TEST_P(TiffLoad, StreamsThatBeginBeforeTheirStrip) {
  const Jpeg jpeg = jpegOf(FMT_JPEG_420);
  // The whole JPEG file is stored, but the strip covers its coded data alone. If the file has 1000
  // bytes and the data 600, the strip begins at 1000 - 600 - 2 = 398 within it and stops short of
  // the EOI.
  const uint32_t stream = tiff.addData(jpeg.file);
  const uint32_t size = jpeg.data.size();
  const TiffFields fields = stripsOf({{}}, COMPRESSION_OLD_JPEG) |
                            TiffFields{{TAG_STRIP_OFFSETS, longs({uint32_t(stream + jpeg.file.size() - size - 2)})},
                                       {TAG_STRIP_BYTE_COUNTS, longs({size})}};
  EXPECT_EQ(loadPicture(fileWith(fields | TiffFields{{TAG_JPEG_INTERCHANGE_FORMAT, longs({stream})}})), jpeg.picture);

  // Without the tag for the stream's start, the headers in front of the strip have to be found
  // another way.
  const Loaded searched = loadFile(fileWith(fields | TiffFields{{TAG_COMPRESSION, shorts({COMPRESSION_RGB_JPEG})}}));
  EXPECT_EQ(searched.picture, jpeg.picture);
  EXPECT_EQ(searched.info.colorOrder, ORDER_RGB);
}

TEST_P(TiffLoad, LegacyPagesKeepTheirDataBehindTheLastValue) {
  const Jpeg jpeg = jpegOf(FMT_JPEG_420);
  // These raw bytes are the same in both byte orders, and the resolution must come out as 200
  // either way: the first four bytes read in little-endian order, with the other four not used as
  // a divisor.
  const uint32_t resolution = tiff.addData({200, 0, 0, 0, 9, 9, 9, 9});
  const TiffFields fields = stripsOf({{}}, COMPRESSION_OLD_JPEG) | separateTablesOf(jpeg, {0, 1, 1}) |
                            TiffFields{{TAG_STRIP_OFFSETS, longs({resolution})},
                                       {TAG_STRIP_BYTE_COUNTS, longs({resolution})},
                                       {TAG_X_RESOLUTION, pointingAt(TIFF_RATIONAL, 1, resolution)},
                                       {TAG_RESOLUTION_UNIT, shorts({RESOLUTION_INCH})},
                                       {TAG_LEGACY_LAYOUT, shorts({1})},
                                       {TAG_REFERENCE_BLACK_WHITE, longs({0, 255, 128, 255, 128, 255})}};
  // The coded data is appended behind the finished file, while the strip's offset and byte count
  // both hold `resolution`, which does not lead there. The loader has to work out the place
  // itself, and the orientation too is expected without a tag for it.
  const Loaded loaded = loadFile(fileWith(fields) + jpeg.data);
  EXPECT_EQ(loaded.picture, jpeg.picture);
  EXPECT_EQ(loaded.info.viewPerspective, VP_BOTTOM_LEFT);
  EXPECT_EQ(loaded.info.xResolution, 200);
}

TEST_P(TiffLoad, ProprietaryDataUnderBothCodes) {
  const Blob file = savePicture(noisePicture(WIDTH, STRIP_ROWS, 24), FMT_KELM, 20);
  const uint8_t colorCode = file[6];
  const uint8_t quality = file[22];
  // Colour code and quality move from offsets 6 and 22 of our own file to offsets 5 and 8 of this
  // 16-byte header. The coded data, from offset 24 on, stays as it is.
  const Blob longerHeader = {16, 0, 0, 0, 0, colorCode, 0, 0, quality, 0, 16, 0, 0, 0, 0xEE, 0xEE};
  for (const uint32_t compression : {COMPRESSION_KELM, COMPRESSION_KELM_ALT}) {
    TiffFields fields = stripsOf({longerHeader + Blob(file.begin() + 24, file.end())}, compression);
    const Loaded loaded = loadFile(fileWith(fields));
    EXPECT_EQ(loaded.info.format, FMT_TIFF_KELM);
    EXPECT_EQ(loaded.picture, loadPicture(file));
    // The same page without strip offsets must be refused, as nothing tells where the data lies.
    fields.erase(TAG_STRIP_OFFSETS);
    EXPECT_EQ(loadFile(fileWith(fields)).status, ERR_INVALID_FILE);
  }
}

TEST_P(TiffLoad, PhotometricGivesTheSamplesTheirMeaning) {
  const auto pictureOf = [&](const Blob& strip, uint32_t samples, uint32_t photometric) {
    return loadPicture(
        fileWith(stripsOf({strip}, COMPRESSION_JPEG, samples) | TiffFields{{TAG_PHOTOMETRIC, shorts({photometric})}}));
  };
  const Jpeg full = jpegOf(FMT_JPEG_444);
  // Without JFIF, photometric RGB means that the components are taken as they are, which LOADF_RGB
  // does for the plain file.
  EXPECT_EQ(pictureOf(full.withoutSegments(), 3, PHOTOMETRIC_RGB), loadPicture(full.file, {.flags = LOADF_RGB}));
  EXPECT_EQ(pictureOf(full.file, 3, PHOTOMETRIC_RGB), full.picture) << "JFIF means YCbCr";
  // Subsampled components are read as YCbCr even though the directory says RGB.
  const Jpeg subsampled = jpegOf(FMT_JPEG_422);
  EXPECT_EQ(pictureOf(subsampled.withoutSegments(), 3, PHOTOMETRIC_RGB), subsampled.picture);

  // One byte codes one block: bit 0 is the DC code for six more bits, 100000 is a difference of
  // +32, and the last 0 ends the block. 40 x 16 pixels in four inks are 5 * 2 * 4 = 40 blocks,
  // hence 40 bytes.
  const Blob inks = joined({flatQuantTable(8), huffmanTable(0x00, {1}, {6}), huffmanTable(0x10, {1}, {0}),
                            frameHeader(0xC0, WIDTH, STRIP_ROWS, Blob(4, 0x11)), scanHeader({1, 2, 3, 4}),
                            Blob(40, 0b01000000), EOI});
  const Blob adobe = segment(0xEE, blobOf("Adobe") + Blob{0, 100, 0, 0, 0, 0, 0});
  // First shows that the Adobe segment does change how a plain JPEG file loads; without this the
  // next check would prove nothing.
  EXPECT_NE(loadPicture(SOI + adobe + inks), loadPicture(SOI + inks));
  EXPECT_EQ(pictureOf(SOI + adobe + inks, 4, PHOTOMETRIC_CMYK), loadPicture(SOI + inks)) << "inks are not inverted";

  Jpeg grey = jpegOf(FMT_JPEG_444, 8);
  // The expected picture is the complement: a stored 0 becomes 255.
  for (uint8_t& level : grey.picture.pixels) level = ~level;
  EXPECT_EQ(pictureOf(grey.file, 1, PHOTOMETRIC_WHITE_IS_ZERO), grey.picture);
}

TEST_P(TiffLoad, InfoComesFromTheDirectory) {
  const Jpeg jpeg = jpegOf(FMT_JPEG_422);
  const ImageInfoRecord info = describe(fileWith(stripsOf({jpeg.withoutSegments(), jpeg.withoutSegments()}) |
                                                 TiffFields{{TAG_ORIENTATION, shorts({6})},
                                                            {TAG_X_RESOLUTION, rationals({201, 2})},
                                                            {TAG_Y_RESOLUTION, rationals({5, 0})},
                                                            {TAG_RESOLUTION_UNIT, shorts({RESOLUTION_CENTIMETER})}}))
                                   .info;
  EXPECT_EQ(info.format, FMT_TIFF_JPEG_422);
  EXPECT_EQ(info.infoFlags, INFOF_TIFF_HEADED);
  EXPECT_EQ(info.height, 2 * STRIP_ROWS);
  EXPECT_EQ(info.viewPerspective, VP_TURN_90);
  // 201/2 is cut to 100 dots per centimetre before the conversion, and 100 * 2.54 = 254;
  // converting 100.5 would give 255. A zero denominator, as in the vertical resolution, yields 0.
  EXPECT_EQ(info.xResolution, 254);
  EXPECT_EQ(info.yResolution, 0);

  const TiffFields whole = {{TAG_X_RESOLUTION, shorts({72})}, {TAG_RESOLUTION_UNIT, shorts({RESOLUTION_INCH})}};
  EXPECT_EQ(describe(fileWith(stripsOf({jpeg.withoutSegments()}) | whole)).info.xResolution, 72) << "no rational";
}

TEST_P(TiffLoad, PagesAreFoundByNumberAndByOffset) {
  std::vector<Picture> pictures;
  Numbers offsets;
  addThreePages(pictures, offsets);
  // The last link leads into the file's 8-byte header, where no directory lies, and the count must
  // still be 3.
  tiff.linkTo(5);
  const struct {
    LoadOptions options;
    size_t index;
    int32_t pageNumber;
  } cases[] = {
      {{.pageNumber = 0}, 0, 1},
      {{.pageNumber = 2}, 1, 2},
      {{.pageNumber = 9}, 2, 3},
      {{.pageNumber = -1}, 2, 3},
      {{.flags = LOADF_IFD_OFFSET, .pageNumber = 2, .ifdOffset = offsets[1]}, 2, 2},
  };
  for (const auto& [options, index, pageNumber] : cases) {
    const Loaded loaded = loadFile(tiff.bytes, options);
    EXPECT_EQ(loaded.picture, pictures[index]);
    EXPECT_EQ(loaded.info.pageNumber, pageNumber);
    EXPECT_EQ(loaded.info.pageCount, 3);
    EXPECT_EQ(loaded.info.ifdOffset, offsets[index]);
  }
}

// An export that reads a page, and which page it reads for a request: its number, as the page's contents tell it, or
// the export's code.
struct PageReader {
  std::string name;
  bool takesTheLast;  // whether a page beyond the end of a chain is its last page, or ERR_PAGE_NOT_FOUND
  std::function<int32_t(const Blob&, const LoadOptions&)> read;
};

// "page 2" gives 2; any other text gives 0, which is no page's number and so fails the comparison.
int32_t pageNamed(const std::string& text) { return text.size() == 6 && text.starts_with("page ") ? text[5] - '0' : 0; }

// The pages' pictures and the offsets of their directories, in the order of the chain.
std::vector<PageReader> pageReaders(const std::vector<Picture>& pictures, const Numbers& offsets) {
  // The readers keep references to the offsets and pictures, so both must outlive the returned
  // list.
  const auto pageAt = [&offsets](uint32_t ifdOffset) {
    const auto found = std::ranges::find(offsets, ifdOffset);
    return found == offsets.end() ? 0 : int32_t(found - offsets.begin()) + 1;
  };
  // The format decides which description is read: the directory's tag for the TIFF format, the COM
  // segment for the JPEG format. Both hold the same name, so the answers are comparable.
  const auto comment = [](int32_t format) {
    return [format](const Blob& file, const LoadOptions& options) {
      char text[8] = {};
      CommentRequest request{.commentIndex = CMT_DESCRIPTION, .buffer = text, .bufferSize = sizeof text};
      request.options = options;
      request.format = format;
      const int32_t length = callOn(file, fltComment, request);
      // A negative result is passed on as the code. The length must not count a terminating NUL,
      // since a seventh character would make pageNamed return 0.
      return length < 0 ? length : pageNamed(std::string(text, std::min<size_t>(length, sizeof text)));
    };
  };
  return {
      {"fltInfo", true,
       [pageAt](const Blob& file, const LoadOptions& options) {
         const Loaded described = describe(file, options);
         return described.status < 0 ? described.status : pageAt(described.info.ifdOffset);
       }},
      {"fltLoad", true,
       [&pictures](const Blob& file, const LoadOptions& options) {
         // Described as the first page, so that the load alone finds the page.
         const LoadHooks hooks{.adjust = [&](LoadRequest& request) { request.options = options; }};
         // The loaded pixels identify the page, which works because the three pictures come from
         // different seeds.
         const Loaded loaded = loadFile(file, {}, hooks);
         if (loaded.status < 0) return loaded.status;
         const auto found = std::ranges::find(pictures, loaded.picture);
         return found == pictures.end() ? 0 : int32_t(found - pictures.begin()) + 1;
       }},
      {"fltGetStamp", true,
       [](const Blob& file, const LoadOptions& options) {
         // Page n has a thumbnail n pixels wide, so the width of the stamp is the page number.
         TestBitmap stamp;
         StampRequest request{.stampBitmap = stamp, .options = options};
         const int32_t status = callOn(file, fltGetStamp, request);
         return status < 0 ? status : stamp->width;
       }},
      {"fltComment", false, comment(FMT_TIFF_JPEG_444)},
      {"fltComment of the page's stream", true, comment(FMT_JPEG_444)},
      {"fltGetTag", false,
       [](const Blob& file, const LoadOptions& options) {
         // "page n" and its NUL take 7 of the 8 bytes, and the zero fill ends the string in any
         // case.
         char text[8] = {};
         TagRequest request{};
         request.tagId = TAG_IMAGE_DESCRIPTION;
         request.valueBuffer = text;
         request.options = options;
         request.format = FMT_TIFF_JPEG_444;
         const int32_t status = callOn(file, fltGetTag, request);
         return status < 0 ? status : pageNamed(text);
       }},
  };
}

// A chain that comes back to a page it has passed has the pages before it does so. Every export that reads a page finds
// each of them, the last page (-1) is the last of them, and there is none beyond them.
TEST_P(TiffLoad, AChainThatLoopsHasThePagesBeforeItComesBack) {
  std::vector<Picture> pictures;
  Numbers offsets;
  addThreePages(pictures, offsets);
  const auto readers = pageReaders(pictures, offsets);
  for (const int32_t back : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "the last page leads to page " << back);
    // Redirects the last link in the same file, so the three directories stay where they are from
    // round to round.
    tiff.linkTo(offsets[back - 1]);
    const Loaded described = describe(tiff.bytes);
    EXPECT_EQ(described.status, STATUS_OK);
    EXPECT_EQ(described.info.pageCount, 3);
    const Loaded last = loadFile(tiff.bytes, {.pageNumber = -1});
    EXPECT_EQ(last.status, STATUS_COMPLETE);
    EXPECT_EQ(last.info.pageCount, 3);
    EXPECT_EQ(last.info.ifdOffset, offsets[2]);

    // From the second directory on, the pages are 2 and 3, and 1 as well where the chain leads back to it.
    const auto fromSecond = [&](int32_t page) {
      return LoadOptions{.flags = LOADF_IFD_OFFSET, .pageNumber = page, .ifdOffset = offsets[1]};
    };
    // In a loop, a page beyond the end is not found by any reader, even those that give the last
    // page of a chain with a proper end. From the second directory with the link back to 1, the
    // order is 2, 3, 1, so its third page and its last are both page 1.
    const struct {
      LoadOptions options;
      int32_t expected;  // the page, or the code
    } cases[] = {
        {{.pageNumber = 0}, 1},
        {{.pageNumber = 1}, 1},
        {{.pageNumber = 2}, 2},
        {{.pageNumber = 3}, 3},
        {{.pageNumber = -1}, 3},
        {{.pageNumber = 4}, ERR_PAGE_NOT_FOUND},
        {{.pageNumber = 9}, ERR_PAGE_NOT_FOUND},
        {{.pageNumber = -2}, ERR_PAGE_NOT_FOUND},
        {fromSecond(3), back == 1 ? 1 : ERR_PAGE_NOT_FOUND},
        {fromSecond(-1), back == 1 ? 1 : 3},
    };
    for (const PageReader& reader : readers) {
      for (const auto& [options, expected] : cases) {
        const bool fromOffset = options.flags != 0;
        EXPECT_EQ(reader.read(tiff.bytes, options), expected)
            << reader.name << ", page " << options.pageNumber << (fromOffset ? " from the second directory" : "");
      }
    }
  }
}

// A chain that breaks off, where a link lies beyond the file or leads to no directory that it can hold, ends there for
// every export, as a chain that ends soundly does: its pages are those that fltInfo counts, the last page (-1) is the
// last of them, and a page beyond them is read as a page beyond any chain's end.
TEST_P(TiffLoad, AChainThatBreaksOffEndsWhereItBreaks) {
  std::vector<Picture> pictures;
  Numbers offsets;
  addThreePages(pictures, offsets);
  const auto readers = pageReaders(pictures, offsets);
  // Two equal bytes read the same in both byte orders: 65535 entries here, 0x0101 = 257 in the
  // next line.
  const uint32_t crowded = tiff.addData({0xFF, 0xFF});    // more entries than a directory can have
  const uint32_t cut = tiff.addData({1, 1, 0, 1, 2, 0});  // 257 entries, of which the file holds four bytes
  // Taken after both additions, because two of the links below are measured from the end of the
  // file.
  const auto size = uint32_t(tiff.bytes.size());
  const std::pair<const char*, uint32_t> ends[] = {{"no link", 0},
                                                   {"a link beyond the file", size + 100},
                                                   {"a link to the last byte", size - 1},
                                                   {"a link to a directory too large", crowded},
                                                   {"a link to a directory that runs past the end", cut}};
  for (const auto& [end, link] : ends) {
    SCOPED_TRACE(end);
    tiff.linkTo(link);
    EXPECT_EQ(describe(tiff.bytes).info.pageCount, 3);
    for (const PageReader& reader : readers) {
      for (const int32_t page : {1, 3, 4, 9, -1}) {
        // Page 1 is 1; 3 and -1 are the last page for every reader. Pages 4 and 9 give the last
        // page or the code, depending on the reader.
        const int32_t expected = page == 1 ? 1 : page <= 3 || reader.takesTheLast ? 3 : ERR_PAGE_NOT_FOUND;
        EXPECT_EQ(reader.read(tiff.bytes, {.pageNumber = page}), expected) << reader.name << ", page " << page;
      }
    }
  }
}

TEST_P(TiffLoad, RefusesWhatItCannotDecode) {
  const Jpeg jpeg = jpegOf(FMT_JPEG_420);
  const TiffFields sound = stripsOf({jpeg.file, jpeg.file});
  // Each case spoils one field of a sound page. Several numbers look right when cut to fewer bits:
  // the width 65536 + 40 is 40 in 16 bits, 0x40000001 offsets of 4 bytes take 4 bytes in 32 bits,
  // and 0xFFFFFFFC + 8 wraps round to 4. Others contradict the two strips: 33 rows need a third
  // one, and one byte count leaves the second strip without any.
  const TiffFields faults[] = {
      {{TAG_COMPRESSION, shorts({5})}},
      {{TAG_COMPRESSION, shorts({7, 7})}},
      {{TAG_IMAGE_WIDTH, longs({65536 + WIDTH})}},
      {{TAG_TILE_LENGTH, longs({65536})}},
      {{TAG_SAMPLES_PER_PIXEL, shorts({2})}},
      {{TAG_PLANAR_CONFIGURATION, shorts({PLANAR_SEPARATE})}},
      {{TAG_JPEG_PROC, shorts({2})}},
      {{TAG_JPEG_TABLES, shorts({1, 2, 3})}},
      {{TAG_JPEG_TABLES, pointingAt(TIFF_UNDEFINED, 0xFFFFFFFF, 8)}},
      {{TAG_YCBCR_SUBSAMPLING, shorts({3, 1})}},
      {{TAG_YCBCR_POSITIONING, shorts({3})}},
      {{TAG_REFERENCE_BLACK_WHITE, rationals({0, 1})}},
      {{TAG_IMAGE_LENGTH, shorts({2 * STRIP_ROWS + 1})}},
      {{TAG_STRIP_BYTE_COUNTS, longs({100})}},
      {{TAG_STRIP_OFFSETS, pointingAt(TIFF_LONG, 0x40000001, 8)}},
      {{TAG_STRIP_OFFSETS, pointingAt(TIFF_LONG, 2, 0xFFFFFFFC)}},
  };
  for (const TiffFields& fault : faults) {
    EXPECT_EQ(loadFile(fileWith(sound | fault)).status, ERR_INVALID_FILE) << "case " << &fault - faults;
  }

  // 24 rows are one and a half of 4:2:0's 16-row MCUs, so the first strip would end in the middle
  // of one. The page's 32 rows still need exactly two such strips, so the strip height alone is at
  // fault, and it has a code of its own.
  const Jpeg uneven(noisePicture(WIDTH, 24, 24), FMT_JPEG_420, 20);
  EXPECT_EQ(
      loadFile(fileWith(stripsOf({uneven.file, uneven.file}) | TiffFields{{TAG_ROWS_PER_STRIP, shorts({24})}})).status,
      ERR_BAD_STRIP);
}

}  // namespace
}  // namespace zokap::test
