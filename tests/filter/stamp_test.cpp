// Thumbnails outside Exif: raw ones saved and read back, and hand-built segments of the kinds that are only read.
#include "filter/jpeg_streams.h"
#include "filter/metadata_support.h"
#include "metadata/tiff/tags.h"
#include "runtime/checked.h"
#include "support/resources.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

std::string jfif(const std::string& version, const std::string& thumbnail) {
  return segment(0xE0, "JFIF\0"s + version + "\2\0\x32\0\x64"s + thumbnail);  // 50 by 100 dots per centimetre
}
std::string jfxx(const std::string& thumbnail) { return segment(0xE0, "JFXX\0"s + thumbnail); }
std::string jfxxJpeg(const Blob& file) { return jfxx("\x10" + textOf(file)); }
std::string indexedStamp() { return jfxx("\x11\2\1" + std::string(768, 'p') + "\1\2"); }

struct StampedSave : Save {
  StampedSave(int32_t format, TestBitmap& stamp, int32_t passes = 0) : Save(smoothPicture(24, 16, 24), format, 20) {
    request.stamp = stamp;
    request.passes = passes;
  }
};

TestBitmap savedAndRead(TestBitmap& stamp, int32_t format = FMT_JPEG_444, int32_t passes = 0) {
  const Blob file = StampedSave(format, stamp, passes).file();
  EXPECT_EQ(loadPicture(file), loadPicture(savePicture(smoothPicture(24, 16, 24), format, 20, passes)));
  TestBitmap read;
  EXPECT_EQ(readStamp(file, read), STATUS_OK);
  EXPECT_EQ(read->viewPerspective, uint32_t{VP_TOP_LEFT});
  EXPECT_EQ(read->colorOrder, uint32_t{ORDER_RGB});
  return read;
}

TEST(Stamp, RawStampsSurviveEveryFormat) {
  TestBitmap color(Pixels{{0x010203, 0x040506, 0x070809}}, 24, Storage::Global);
  TestBitmap indexed(randomPixels(5, 3, 8), 8, Storage::SwapFile);
  const std::pair<int32_t, int32_t> formats[] = {{FMT_JPEG_420, 0}, {FMT_JPEG_444, 3},      {FMT_KELM, 0},
                                                 {FMT_KELM, 3},     {FMT_TIFF_JPEG_444, 0}, {FMT_TIFF_KELM, 0}};
  for (const auto& [format, passes] : formats) {
    SCOPED_TRACE(format);
    EXPECT_EQ(savedAndRead(color, format, passes).pixels(), (Pixels{{0x030201, 0x060504, 0x090807}}));
    TestBitmap read = savedAndRead(indexed, format, passes);
    EXPECT_EQ(read.pixels(), indexed.pixels());
    EXPECT_TRUE(palEqualsQuads(read->palette, palGetFixed(8), 256));
  }
}

TEST(Stamp, AStampWithoutAPaletteIsGrey) {
  TestBitmap levels(Pixels{{0, 7, 255}}, 8);
  const auto palette = std::exchange(levels->palette, nullptr);
  TestBitmap read = savedAndRead(levels);
  levels->palette = palette;
  EXPECT_EQ(read.pixels(), levels.pixels());
  EXPECT_EQ(bmpIsGray(read), GRAY_RISING);
}

TEST(Stamp, EachTiffPageHasItsOwnEvenWhenTiled) {
  MemoryFiles files;
  for (const int page : {1, 2}) {
    TestBitmap stamp(page, 1, 24);
    StampedSave save(FMT_TIFF_JPEG_444, stamp);
    save.request.pageInfo.page = page;
    save.request.saveFlags2 = SAVEF2_TILES;
    save.request.tileWidth = 16;
    ASSERT_EQ(save.run(files, "file"), STATUS_OK);
  }
  for (const int page : {1, 2}) {
    TestBitmap stamp;
    StampRequest request{};
    request.stampBitmap = stamp;
    request.options.pageNumber = page;
    EXPECT_EQ(callOn(files["file"], fltGetStamp, request), STATUS_OK);
    EXPECT_EQ(stamp->width, page);
  }
}

TEST(Stamp, RawStampsAreWrittenAsDisplayed) {
  const std::pair<uint32_t, Pixels> views[] = {
      {VP_TOP_LEFT, {{1, 2, 3}, {4, 5, 6}}},        {VP_TOP_RIGHT, {{3, 2, 1}, {6, 5, 4}}},
      {VP_BOTTOM_LEFT, {{4, 5, 6}, {1, 2, 3}}},     {VP_BOTTOM_RIGHT, {{6, 5, 4}, {3, 2, 1}}},
      {VP_TURN_90, {{4, 1}, {5, 2}, {6, 3}}},       {VP_FLIP_TURN_90, {{1, 4}, {2, 5}, {3, 6}}},
      {VP_FLIP_TURN_270, {{6, 3}, {5, 2}, {4, 1}}}, {VP_TURN_270, {{3, 6}, {2, 5}, {1, 4}}},
  };
  TestBitmap stamp(views[0].second, 24);
  stamp->colorOrder = ORDER_RGB;
  for (const auto& [view, displayed] : views) {
    stamp->viewPerspective = view;
    EXPECT_EQ(savedAndRead(stamp).pixels(), displayed) << view;
  }
}

TEST(Stamp, UnfitStampsAreRefusedBeforeTheFileIsOpened) {
  const struct {
    int32_t format, passes;
    int width, height, bits;
    Status expected;
  } cases[] = {
      {FMT_JPEG_444, 0, 147, 148, 24, STATUS_OK},
      {FMT_JPEG_444, 0, 148, 148, 24, ERR_STAMP_TOO_LARGE},
      {FMT_JPEG_444, 0, 254, 255, 8, ERR_STAMP_TOO_LARGE},
      {FMT_TIFF_JPEG_444, 0, 148, 148, 24, ERR_STAMP_TOO_LARGE},
      {FMT_JPEG_444, 0, 120, 182, 24, STATUS_OK},  // 65,520 bytes: too many for the extended header alone
      {FMT_KELM, 3, 120, 182, 24, ERR_STAMP_TOO_LARGE},
      {FMT_KELM, 3, 147, 148, 24, STATUS_OK},
      {FMT_KELM, 0, 255, 255, 24, STATUS_OK},
      {FMT_KELM, 0, 256, 1, 8, ERR_STAMP_TOO_LARGE},
      {FMT_TIFF_KELM, 0, 147, 148, 24, STATUS_OK},  // the header inside TIFF has a 16-bit offset too
      {FMT_TIFF_KELM, 0, 148, 148, 24, ERR_STAMP_TOO_LARGE},
      {FMT_TIFF_KELM, 0, 200, 209, 24, ERR_STAMP_TOO_LARGE},
      {FMT_TIFF_KELM, 0, 254, 254, 8, STATUS_OK},  // 65,301 bytes with both headers and the palette
      {FMT_TIFF_KELM, 0, 255, 254, 8, ERR_STAMP_TOO_LARGE},
      {FMT_JPEG_444, 0, 4, 4, 4, ERR_BAD_ARGUMENT},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(&item - cases);
    TestBitmap stamp(item.width, item.height, item.bits);
    MemoryFiles files;
    EXPECT_EQ(StampedSave(item.format, stamp, item.passes).run(files, "file"), item.expected);
    EXPECT_EQ(files.exists("file"), item.expected == STATUS_OK);
    if (item.expected == STATUS_OK) {
      EXPECT_EQ(savedAndRead(stamp, item.format, item.passes)->height, item.height);
    }
  }
}

TEST(Stamp, AnUnfitStampLeavesATiffFileAlone) {
  TestBitmap small(2, 2, 24);
  TestBitmap large(148, 148, 24);
  MemoryFiles files;
  ASSERT_EQ(StampedSave(FMT_TIFF_KELM, small).run(files, "file"), STATUS_OK);
  const Blob before = files["file"];
  for (const uint32_t flags : std::initializer_list<uint32_t>{0, PAGEF_INSERT, PAGEF_REPLACE}) {
    for (const int32_t page : {1, 2}) {  // the first without a flag would start the file anew
      StampedSave save(FMT_TIFF_KELM, large);
      save.request.saveFlags2 = flags;
      save.request.pageInfo.page = page;
      EXPECT_EQ(save.run(files, "file"), ERR_STAMP_TOO_LARGE) << flags << ' ' << page;
      EXPECT_EQ(files["file"], before) << flags << ' ' << page;
    }
  }
}

TEST(Stamp, JfifThumbnailHasTheOrderOfItsVersion) {
  for (const auto& [version, order] : {std::pair{"\1\1", ORDER_BGR}, {"\1\2", ORDER_RGB}}) {
    TestBitmap stamp;
    ASSERT_EQ(readStamp(jpegWith(jfif(version, "\1\2\1\2\3\4\5\6")), stamp), STATUS_OK);
    EXPECT_EQ(stamp.pixels(), (Pixels{{0x030201}, {0x060504}}));
    EXPECT_EQ(stamp->colorOrder, uint32_t{order});
    EXPECT_EQ(stamp->xResolution, 127);
    EXPECT_EQ(stamp->yResolution, 254);
  }
}

TEST(Stamp, CodedThumbnailsLoadLikeFiles) {
  const Blob color = jpegWith("", smoothPicture(21, 10, 24));
  const Blob grey = savePicture(smoothPicture(21, 10, 8), FMT_JPEG_444, 10, 3);
  const Blob halfHeight = savePicture(smoothPicture(21, 40, 24), FMT_KELM, QF_PRESET_8);
  const std::pair resource(1036, std::string(28, '\0') + textOf(color));
  const struct {
    std::string segments;
    Blob thumbnail;
    uint32_t order;
  } cases[] = {
      {jfxxJpeg(color) + indexedStamp(), color, ORDER_BGR},
      {indexedStamp() + jfxxJpeg(grey), grey, ORDER_RGB},
      {jfxxJpeg(halfHeight), halfHeight, ORDER_BGR},
      {photoshopSegment({{1037, "1234"}, resource}), color, ORDER_BGR},
      {segment(0xE1, "not Exif") + photoshopSegment({{1028, "none"}}) + photoshopSegment({resource}), color, ORDER_RGB},
  };
  const ResourceWatch watch;
  for (const auto& item : cases) {
    SCOPED_TRACE(&item - cases);
    TestBitmap stamp;
    ASSERT_EQ(readStamp(jpegWith(item.segments), stamp), STATUS_OK);
    EXPECT_EQ(pictureOf(stamp), loadPicture(item.thumbnail));
    EXPECT_EQ(stamp->colorOrder, item.order);
    EXPECT_EQ(bmpIsGray(stamp), stamp->bitsPerPixel == 8 ? GRAY_RISING : GRAY_NONE);
  }
}

TEST(Stamp, UnusableThumbnailsCostNoOther) {
  Blob undecodable = jpegWith("");
  undecodable.at(textOf(undecodable).find("\xFF\xDB") + 4) = 3;  // renames a quantisation table
  const std::string unusable[] = {
      jfxxJpeg(jpegWith("", smoothPicture(40, 8, 12))),
      jfxxJpeg(jpegWith("", smoothPicture(40, 8, 16))),
      jfxxJpeg(undecodable),
      jfxx("\x10\xFF"),
      jfxx("\x13\2\2too short"),
      jfif("\1\2", "\0\0"s),
  };
  const ResourceWatch watch;
  for (const std::string& segment : unusable) {
    SCOPED_TRACE(&segment - unusable);
    for (const std::string& segments : {indexedStamp() + segment, segment + indexedStamp()}) {
      TestBitmap stamp;
      EXPECT_EQ(readStamp(jpegWith(segments), stamp), STATUS_OK);
      EXPECT_EQ(stamp.pixels(), (Pixels{{1, 2}}));
    }
    TestBitmap none;
    none->flags = BMF_ALLOCATED;
    EXPECT_EQ(readStamp(jpegWith(segment), none), ERR_NO_STAMP);
    EXPECT_EQ(none->flags, 0U);
  }
}

// A flat grey stream of the given process in as few bits as a whole one can have, or without data behind its scan
// headers. Each block, or lossless sample, takes one bit for its DC difference; a sequential block one more for its
// end, and a progressive picture one run of empty bands.
Blob flatGrey(uint8_t frame, int width, int height, bool whole) {
  const bool lossless = frame == 0xC3;
  const int side = lossless ? 1 : 8;
  const int units = divideUp(width, side) * divideUp(height, side);
  const auto data = [&](const std::string& bits) { return whole ? codedBits(bits) : Blob{}; };
  Blob stream = joined({marker(0xD8), flatQuantTable(1), huffmanTable(0x00, {1}, {0}),
                        huffmanTable(0x10, {1}, {frame == 0xC2 ? uint8_t{0xE0} : uint8_t{0}}),
                        frameHeader(frame, width, height)});
  if (frame == 0xC0) return joined({stream, scanHeader(), data(std::string(2 * units, '0')), marker(0xD9)});
  if (lossless) return joined({stream, scanHeader({1}, 1, 0), data(std::string(units, '0')), marker(0xD9)});
  std::string run = "0";  // EOB14, then the run's low 14 bits
  for (int bit = 13; bit >= 0; --bit) run += (units >> bit & 1) != 0 ? "1" : "0";
  return joined(
      {stream, scanHeader({1}, 0, 0), data(std::string(units, '0')), scanHeader({1}, 1, 63), data(run), marker(0xD9)});
}

// An Exif body whose second directory points at a JPEG thumbnail.
std::string exifJpeg(const Blob& thumbnail) {
  TiffBuilder tiff;
  const uint32_t at = tiff.addData(thumbnail);
  tiff.addPage({{TAG_RESOLUTION_UNIT, shorts({RESOLUTION_INCH})}});
  tiff.addPage({{TAG_COMPRESSION, shorts({COMPRESSION_OLD_JPEG})},
                {TAG_JPEG_INTERCHANGE_FORMAT, longs({at})},
                {TAG_JPEG_INTERCHANGE_LENGTH, longs({uint32_t(thumbnail.size())})}});
  return exifSegment(tiff.bytes);
}

// The host cannot weigh a thumbnail's size before it asks for the stamp, so a stamp costs its bytes: a coded thumbnail
// that declares more blocks, or lossless samples, than its data has bits, which no whole one does, is passed over, and
// so is one whose scans would walk many more blocks than its bytes.
TEST(Stamp, AThumbnailCostsItsBytesWhateverItDeclares) {
  const auto kinds = [](const Blob& thumbnail) {
    return std::vector<std::string>{jfxxJpeg(thumbnail), exifJpeg(thumbnail),
                                    photoshopSegment({{1036, std::string(28, '\0') + textOf(thumbnail)}})};
  };
  for (const Blob& fewest :
       {flatGrey(0xC0, 1024, 256, true), flatGrey(0xC2, 1024, 256, true), flatGrey(0xC3, 64, 64, true)}) {
    for (const std::string& segment : kinds(fewest)) {
      TestBitmap stamp;
      ASSERT_EQ(readStamp(jpegWith(segment), stamp), STATUS_OK);
      EXPECT_EQ(pictureOf(stamp), loadPicture(fewest));
    }
  }

  // The lossless one would pass if it were counted in blocks. The last two have a bit for each block, but walk them in
  // as many scans as a valid progression has: hundreds of times the blocks that their bytes could code.
  constexpr int MOST_SCANS = 63 * 14;
  for (const Blob& declared :
       {flatGrey(0xC0, 4096, 4096, false), flatGrey(0xC2, 4096, 4096, false), flatGrey(0xC2, 8192, 64, false),
        flatGrey(0xC3, 64, 64, false), singleCoefficientScans(65520, 8, std::string(8190, '0'), MOST_SCANS),
        singleCoefficientScans(8, 65496, std::string(8187, '0'), MOST_SCANS)}) {
    const std::vector<std::string> segments = kinds(declared);
    for (const std::string& segment : segments) {
      SCOPED_TRACE(&segment - segments.data());
      TestBitmap stamp;
      EXPECT_EQ(readStamp(jpegWith(segment), stamp), ERR_NO_STAMP) << stamp->width << " x " << stamp->height;
      ASSERT_EQ(readStamp(jpegWith(indexedStamp() + segment), stamp), STATUS_OK);
      EXPECT_EQ(stamp->width * stamp->height, 2) << "the other thumbnail";
    }
  }
}

}  // namespace
}  // namespace zokap::test
