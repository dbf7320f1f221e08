// Sizes whose products or sums wrap in 32 bits, to small numbers that an allocation would grant. Every target must
// refuse them alike; here the 64-bit one does so because the heap is capped.
#include "filter/compress_run.h"
#include "filter/tiff_changes.h"
#include "metadata/tiff/tags.h"
#include "robustness/operations.h"
#include "support/resources.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using namespace std::string_view_literals;

// 2^25 blocks of 128 bytes, and a few more.
constexpr int VAST_WIDTH = 65535;
constexpr int VAST_HEIGHT = 32776;

// A strip of 8 or 16 such rows is 2^32 or 2^33 bytes, and a few more.
constexpr uint32_t VAST_STRIDE = 0x20000040;

constexpr uint32_t WRAPPING_DOUBLES = 0x20000001;

class Overflow : public testing::Test {
 protected:
  Overflow() { watch.largest = 64 << 20; }

  // The host's own picture is that of a small file, and no row is ever reached.
  int32_t loadVast(const Blob& file, uint32_t bytesPerLine) {
    files["small"] = savePicture(picture, FMT_JPEG_420, 50);
    files["vast"] = file;
    const auto swapFiles = [&](LoadRequest& request) {
      request.fileName = "vast";
      request.bitmap->bytesPerLine = bytesPerLine;
    };
    return loadFile(files, "small", {}, {.adjust = swapFiles}).status;
  }

  template <class Request>
  Request requestFor(const Blob& file) {
    files["file"] = file;
    return {.fileName = "file", .hostRecord = files.record()};
  }

  ResourceWatch watch;
  MemoryFiles files;
  const Picture picture = smoothPicture(16, 16, 24);
};

Blob vastStream(uint8_t frameCode, const Blob& factors, const Blob& scan) {
  return joined({marker(MKR_SOI), flatQuantTable(8), huffmanTable(0x00, {1}, {0}), huffmanTable(0x10, {1}, {0}),
                 frameHeader(frameCode, VAST_WIDTH, VAST_HEIGHT, factors), scan, codedBits("00"), marker(MKR_EOI)});
}

TEST_F(Overflow, CoefficientStores) {
  EXPECT_EQ(loadVast(vastStream(MKR_SOF2, {0x11}, scanHeader({1}, 0, 0)), 65536), ERR_NO_MEMORY);
  EXPECT_EQ(loadVast(vastStream(MKR_SOF0, Blob(3, 0x11), scanHeader({1})), 3 * 65536), ERR_NO_MEMORY);
  for (const int32_t format : {FMT_JPEG_444, FMT_KELM}) {
    Save save(Picture(VAST_WIDTH, 1, 8), format, 50);
    save.bitmap.height = VAST_HEIGHT;
    save.request.passes = 4;
    EXPECT_EQ(save.run(files, "file"), ERR_NO_MEMORY) << format;
  }
}

TEST_F(Overflow, StripsOfTheHostsRows) {
  for (const uint32_t stride : {VAST_STRIDE, UINT32_MAX - 3}) {
    for (const int32_t format : {FMT_JPEG_420, FMT_KELM, FMT_TIFF_JPEG_444}) {
      EXPECT_EQ(loadVast(savePicture(picture, format, 50), stride), ERR_NO_MEMORY) << format;
      Save save(picture, format, 50);
      save.bitmap.bytesPerLine = stride;
      EXPECT_EQ(save.run(files, "file"), ERR_NO_MEMORY) << format;
    }
  }
}

TEST_F(Overflow, RowsInTheCallersMemory) {
  const Blob stream = savePicture(picture, FMT_JPEG_420, 50);
  Blob rows = picture.pixels;
  const auto load = [&](int32_t width, int32_t height) {
    return fltLoadBuffer(stream.data(), stream.size(), rows.data(), FMT_DETECT, width, height, 24, nullptr, 0);
  };
  EXPECT_EQ(load(16, INT32_MIN), ERR_BAD_DIMENSIONS);
  if (sizeof(size_t) > sizeof(uint32_t)) return;  // a caller may really have as much

  EXPECT_EQ(load(0x55555560, 16), ERR_BAD_DIMENSIONS);
  EXPECT_EQ(load(65536, -65536), ERR_BAD_DIMENSIONS);
  BufferSave save{picture};
  save.header.biWidth = VAST_WIDTH;
  save.header.biHeight = VAST_HEIGHT;
  EXPECT_EQ(save.status(), ERR_BAD_DIMENSIONS);
}

TEST_F(Overflow, Thumbnails) {
  const Blob vast = vastStream(MKR_SOF0, Blob(3, 0x11), scanHeader({1, 2, 3}));
  auto request = requestFor<StampRequest>(marker(MKR_SOI) + segment(MKR_APP0, blobOf("JFXX\0\x10"sv) + vast));
  TestBitmap stamp;
  request.stampBitmap = stamp;
  EXPECT_LT(fltGetStamp(&request), 0);

  for (const auto& [format, flags] :
       {std::pair{FMT_JPEG_444, 0U}, {FMT_KELM, 0U}, {FMT_EXIF_JPEG_422, 0U}, {FMT_EXIF_JPEG_422, SAVEF2_YCC_STAMP}}) {
    TestBitmap small(4, 4, 24);
    BitmapRecord lying = *small.get();
    lying.width = lying.height = 65536;
    lying.bytesPerLine = 3 * 65536;
    Save save(picture, format, 50);
    save.request.saveFlags2 = flags;
    save.request.stamp = &lying;
    EXPECT_EQ(save.run(files, "file"), ERR_STAMP_TOO_LARGE) << format << ' ' << flags;
  }
}

// None of the declared bytes is there, so reading any beyond the first is a fault that the sanitizer sees.
TEST_F(Overflow, CommentsAndTagsToWrite) {
  const Blob oneByte{'x'};
  const TagNode tag{SAMPLE_TAG, TIFF_DOUBLE, WRAPPING_DOUBLES, const_cast<uint8_t*>(oneByte.data()), nullptr};
  const auto tableWith = [&](int id) {
    CommentTable table{};
    table.text[id] = oneByte.data();
    table.length[id] = UINT32_MAX - 1;
    return table;
  };
  const CommentTable artist = tableWith(CMT_ARTIST);
  const CommentTable exif = tableWith(CMT_EXIF_LAST);
  const CommentTable gps = tableWith(CMT_GPS_FIRST + 8);  // like the others, a text of any length
  const struct {
    int32_t format;
    const CommentTable* comments;
    const TagNode* tags;
  } cases[] = {{FMT_TIFF_JPEG_444, &artist}, {FMT_TIFF_JPEG_444, nullptr, &tag}, {FMT_EXIF_JPEG_422, &artist},
               {FMT_EXIF_JPEG_422, &exif},   {FMT_EXIF_JPEG_422, &gps},          {FMT_EXIF_JPEG_422, nullptr, &tag}};
  for (const auto& c : cases) {
    Save save(picture, c.format, 50);
    save.request.commentTable = c.comments;
    save.request.tagList = c.tags;
    EXPECT_LT(save.run(files, "file"), 0) << "case " << &c - cases;
  }

  const Blob tiff = savePicture(picture, FMT_TIFF_JPEG_444, 50);
  auto change = requestFor<SetCommentRequest>(tiff);
  change.page = 1;
  change.commentTable = &artist;
  EXPECT_LT(fltSetComment(&change), 0);
  EXPECT_EQ(files["file"], tiff);
}

TEST_F(Overflow, CountsInATiffDirectory) {
  const Blob sound = savePicture(picture, FMT_JPEG_444, 50);
  TiffBuilder tiff;
  const uint32_t data = tiff.addData(sound);
  tiff.addPage({{TAG_IMAGE_WIDTH, shorts({16})},
                {TAG_IMAGE_LENGTH, shorts({16})},
                {TAG_COMPRESSION, shorts({7})},
                {TAG_STRIP_OFFSETS, pointingAt(TIFF_LONG, 0x40000001, data)},
                {TAG_STRIP_BYTE_COUNTS, pointingAt(TIFF_LONG, 0x40000001, data)},
                {SAMPLE_TAG, pointingAt(TIFF_DOUBLE, WRAPPING_DOUBLES, data)}});
  EXPECT_LT(loadFile(tiff.bytes).status, 0);

  // A host that trusted the count would size its buffer by the wrapped product.
  uint32_t count = 0;
  auto request = requestFor<TagRequest>(tiff.bytes);
  request.tagId = SAMPLE_TAG;
  request.countOut = &count;
  request.format = FMT_TIFF_JPEG_444;
  EXPECT_LT(fltGetTag(&request), 0);
}

}  // namespace
}  // namespace zokap::test
