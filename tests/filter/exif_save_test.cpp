// The layout of the Exif body that a save writes, its three kinds of thumbnail, and the ways in which it fails.
#include <numeric>

#include "filter/metadata_support.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

// Saves a small Exif JPEG, cuts the TIFF body out of its first segment and checks directories,
// offsets and strips there. tiffPages() follows the chain of directories, the image first and then
// the thumbnail, while directoryAt() reaches those that only a tag points to. Other tests read the
// finished file back or look at the status alone. Of the three kinds, 0 stands for a thumbnail of
// plain uncompressed pixels.
constexpr uint32_t THUMBNAIL_KINDS[] = {0, SAVEF2_YCC_STAMP, SAVEF2_JPEG_STAMP};

struct ExifSave : Save {
  explicit ExifSave(uint32_t flags = 0, BitmapRecord* stamp = nullptr)
      : Save(smoothPicture(24, 16, 24), FMT_EXIF_JPEG_422, 4) {
    request.saveFlags2 = flags;
    request.stamp = stamp;
  }

  // The segment follows SOI at once.
  Blob body() {
    const Blob saved = file();
    // The length at bytes 4 and 5 counts itself, so the segment ends at 4 plus that length. The
    // body starts at 12, after the length and the six bytes of the Exif identifier. A body of 240
    // bytes has length 248 and ends at 252.
    return {saved.begin() + 12, saved.begin() + 4 + (saved.at(4) << 8 | saved.at(5))};
  }

  int32_t status() {
    MemoryFiles files;
    return run(files, "file");
  }
};

// Of a little-endian body.
TiffDirectory directoryAt(Blob body, uint32_t offset) {
  // Overwrites the offset of the first directory in the TIFF header, so that tiffPages() starts at
  // the wanted one. The body is passed by value, and the caller's bytes stay as they are.
  std::memcpy(&body[4], &offset, sizeof offset);
  return tiffPages(body).at(0);
}

TEST(ExifSave, BareBodyLeavesNoOldBytesWhereGpsWouldBe) {
  // These page flags and the page number must have no effect here: the body still holds a single
  // directory.
  ExifSave save(PAGEF_INSERT | PAGEF_IFD_OFFSET);
  save.request.pageInfo.page = 3;
  const Blob body = save.body();
  const std::vector<TiffDirectory> pages = tiffPages(body);
  ASSERT_EQ(pages.size(), 1U);
  EXPECT_EQ(pages[0].tags, (Numbers{282, 283, 296, 531, 532, 34665}));
  // The header takes 8 bytes, the entry count 2 and six entries 72, so the directory's entries end
  // at 82. The 4 bytes of the link and 12 spare ones lead to 98, where the first value is stored.
  EXPECT_EQ(Blob(&body[82], &body[98]), Blob(16));  // the link, and the room of a seventh entry
  EXPECT_EQ(pages[0].fields.at(282).offset, 98U);
  const TiffDirectory exif = directoryAt(body, pages[0][34665].at(0));
  EXPECT_EQ(exif.tags, (Numbers{36864, 37121, 40960, 40961, 40962, 40963}));
  EXPECT_EQ(exif[40962], Numbers{24});
  EXPECT_EQ(body.size(), 240U);
}

TEST(ExifSave, ResolutionComesBackWithoutJfif) {
  ExifSave save(SAVEF2_MOTOROLA);
  save.bitmap.xResolution = 300;
  save.bitmap.yResolution = 72;
  const ImageInfoRecord info = describe(save.file()).info;
  EXPECT_EQ(std::pair(info.xResolution, info.yResolution), std::pair(300, 72));
}

TEST(ExifSave, OnlyCommentsAndTagsThatSuitAreWritten) {
  // Some of these must leave no trace: the empty text, and the 23 bytes, which add nothing to a
  // GPS directory that holds tag 1 alone. The "9999" must not replace the version "0210", and the
  // five bytes of 162 yield two 16-bit numbers, with the odd byte dropped.
  Comments comments({{CMT_MAKE, "five."},
                     {CMT_MODEL, ""},
                     {CMT_EXIF_FIRST, "9999"},
                     {22, std::string(19, 'd')},
                     {162, "\1\0\2\0\3"s},
                     {168, hostNumbers({300, 1})},
                     {43, std::string(23, '\1')},
                     {42, "N\0"s}});
  uint32_t numbers[] = {1, 2};
  // Tag 274 is missing from the expected list, so the save leaves it out, while tag 300 from the
  // same list is written in its sorted place.
  TagNode managed{274, 3, 1, numbers, nullptr};
  TagNode own{300, 4, 2, numbers, &managed};
  ExifSave save;
  save.request.commentTable = comments.table();
  save.request.tagList = &own;
  const Blob body = save.body();

  const TiffDirectory image = tiffPages(body).at(0);
  EXPECT_EQ(image.tags, (Numbers{271, 282, 283, 296, 300, 531, 532, 34665, 34853}));
  // The five characters take up six bytes, which keeps the next value at an even offset.
  EXPECT_EQ(image.fields.at(282).offset, *image.fields.at(271).offset + 6);
  EXPECT_EQ(image[300], (Numbers{1, 2}));
  const TiffDirectory exif = directoryAt(body, image[34665].at(0));
  EXPECT_EQ(exif.tags, (Numbers{34855, 36864, 37121, 40960, 40961, 40962, 40963, 41487, 41488}));
  EXPECT_EQ(exif[34855], (Numbers{1, 2}));
  EXPECT_EQ(exif[36864], ascii("0210").numbers);
  EXPECT_EQ(directoryAt(body, image[34853].at(0)).tags, Numbers{1});
}

TEST(ExifSave, StripsFollowTheirLists) {
  const struct {
    int width, height;
    uint32_t flags;
    // A strip holds whole rows and stays within 32768 bytes: of 480-byte rows 68 fit, which makes
    // 32640, and 52 rows remain. YCC takes 4 bytes for two pixels, so a row of 5 pixels rounds up
    // to three units, 12 bytes.
    Numbers sizes;
  } cases[] = {{160, 120, 0, {32640, 24960}},
               {160, 120, SAVEF2_YCC_STAMP | SAVEF2_MOTOROLA, {32640, 5760}},
               {40, 30, SAVEF2_MOTOROLA, Numbers(30, 120)},
               {5, 1, SAVEF2_YCC_STAMP, {12}}};
  for (const auto& [width, height, flags, sizes] : cases) {
    TestBitmap stamp(width, height, 24);
    const Blob body = ExifSave(flags, stamp).body();
    const TiffDirectory thumbnail = tiffPages(body).at(1);
    Numbers offsets(sizes.size());
    // The strips lie end to end and finish with the body, so the first starts at the body's size
    // less their sum and each later one where the strip before it ends.
    std::exclusive_scan(sizes.begin(), sizes.end(), offsets.begin(),
                        body.size() - std::reduce(sizes.begin(), sizes.end()));
    EXPECT_EQ(thumbnail[279], sizes);
    EXPECT_EQ(thumbnail[273], offsets);
    EXPECT_EQ(thumbnail.tags.size(), flags & SAVEF2_YCC_STAMP ? 16U : 13U);
  }
}

TEST(ExifSave, YccUnitsRunTopDown) {
  TestBitmap stamp(Pixels{{0, 0, 0xFFFFFF}, {0xFF0000, 0x0000FF, 0x00FF00}}, 24);
  // Makes the second row given above the top one, so its red, blue and green must come first.
  stamp->viewPerspective = VP_BOTTOM_LEFT;
  const Blob body = ExifSave(SAVEF2_YCC_STAMP, stamp).body();
  // Each unit is two lumas, then Cb and Cr averaged over both pixels. Red and blue give 76 and 29,
  // with (85 + 255) / 2 = 170 and (255 + 107) / 2 = 181. The missing fourth pixel of a row has
  // luma 0 and does not enter the average, so green keeps its own 44 and 22.
  EXPECT_EQ(Blob(body.end() - 16, body.end()),
            (Blob{76, 29, 170, 181, 149, 0, 44, 22, 0, 0, 128, 128, 254, 0, 128, 128}));
}

TEST(ExifSave, ThumbnailsComeBack) {
  const Picture picture = smoothPicture(37, 21, 24);
  for (const uint32_t kind : THUMBNAIL_KINDS) {
    for (const uint32_t order : {0, int{SAVEF2_MOTOROLA}}) {
      SCOPED_TRACE(kind | order);
      TestBitmap stamp = bitmapOf(picture);
      if (kind != SAVEF2_JPEG_STAMP) stamp->colorOrder = ORDER_RGB;  // as each kind is read
      stamp->xResolution = 72;
      Comments comments(CommentTexts{{CMT_MAKE, "maker"}});
      ExifSave save(kind | order | PAGEF_REPLACE, stamp);
      save.request.commentTable = comments.table();
      const Blob file = save.file();
      // The save changes the request itself: it clears the comment table and takes PAGEF_REPLACE
      // out of the flags.
      EXPECT_FALSE(save.request.commentTable);
      EXPECT_EQ(save.request.saveFlags2, kind | order);
      EXPECT_EQ(readComment(file, CMT_MAKE), "maker");
      EXPECT_EQ(describe(file).info.infoFlags, uint32_t{INFOF_HAS_STAMP});
      // A thumbnail must not alter the main picture.
      EXPECT_EQ(loadPicture(file), loadPicture(ExifSave().file()));

      TestBitmap read;
      ASSERT_EQ(readStamp(file, read), STATUS_OK);
      EXPECT_EQ(read->colorOrder, stamp->colorOrder);
      EXPECT_EQ(read->xResolution, 72);
      // Uncompressed pixels come back exactly, while the other two kinds lose a little.
      EXPECT_LE(difference(pictureOf(read), picture).mean, kind == 0 ? 0 : 4);
    }
  }
}

TEST(ExifSave, NothingIsDroppedSilently) {
  EXPECT_EQ(ExifSave(0, TestBitmap(8, 8, 8)).status(), ERR_BAD_ARGUMENT);
  // 90000 bytes of pixels cannot fit into one JPEG segment.
  EXPECT_EQ(ExifSave(0, TestBitmap(200, 150, 24)).status(), ERR_WRITE);
  // A single row already takes 21846 * 3 = 65538 bytes, more than 16 bits can count.
  EXPECT_EQ(ExifSave(0, TestBitmap(21846, 1, 24)).status(), ERR_STAMP_TOO_LARGE);
  // The segment length is the body plus 8 and may not exceed 65535: a body of 65526 gives 65534
  // and passes, one of 65528 gives 65536 and does not.
  for (const auto& [bodySize, expected] :
       {std::pair{65526, STATUS_OK}, {65528, ERR_STAMP_TOO_LARGE}, {65536, ERR_WRITE}}) {
    // 252 is the bare body of 240 bytes plus 12 for one more directory entry, and the text fills
    // the rest.
    Comments comments(CommentTexts{{CMT_MAKE, std::string(bodySize - 252, 'm')}});
    ExifSave save;
    save.request.commentTable = comments.table();
    EXPECT_EQ(save.status(), expected);
  }
}

TEST(ExifSave, RefusedThumbnailEndsTheSaveWithTheRefusal) {
  TestBitmap stamp(8, 8, 24);
  ExifSave save(SAVEF2_JPEG_STAMP, stamp);
  // Answers 1 for rows of the 24-pixel picture and 0 for those of the 8-pixel thumbnail, and that
  // 0 must come back as the status of the save.
  save.request.getRowCallback = [](BitmapRecord* bitmap, BitmapRecord*, uint8_t*, int32_t, int32_t, uint32_t, uintptr_t,
                                   uintptr_t, void*) ZOKAP_CALL -> int32_t { return bitmap->width != 8; };
  EXPECT_EQ(save.status(), 0);
}

}  // namespace
}  // namespace zokap::test
