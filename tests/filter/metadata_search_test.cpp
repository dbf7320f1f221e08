// Which segment answers fltComment, fltGetTag and fltGetExtension, and what they say of damaged files.
#include "filter/metadata_support.h"
#include "metadata/flashpix.h"
#include "support/resources.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

enum CommentId { F_NUMBER = 35, KEYWORDS = 192 };
constexpr uint16_t MAKE = 271;

std::string com(const std::string& text) { return segment(0xFE, text); }
// It has the same marker as an Exif segment, so a search that goes by the marker alone would stop
// here.
std::string xmp() { return segment(0xE1, "some other metadata"); }
// An IPTC record: the tag marker 0x1C, record 2, dataset 25 for keywords, a two-byte length of 3
// and the text. The s suffix is needed because the zero byte would otherwise end the string.
std::string keyword() { return "\x1C\x02\x19\x00\x03sea"s; }

std::string exif(const TiffFields& fields) {
  TiffBuilder tiff;
  tiff.addPage(fields);
  return exifSegment(tiff.bytes);
}

// The status, or the text of the Make tag.
std::string readMake(const Blob& file, int32_t format = FMT_JPEG_444) {
  // The request carries no size for this buffer, so the texts used with it must fit into 8 bytes
  // with their terminator, as "maker" does.
  char text[8] = {};
  TagRequest request{};
  request.tagId = MAKE;
  request.valueBuffer = text;
  request.format = format;
  const int32_t status = callOn(file, fltGetTag, request);
  return status == STATUS_OK ? text : failure(status);
}

int32_t readExtension(const Blob& file, ExtensionRequest& request) {
  // The caller's request keeps pointing at the options after this function returns, so they must
  // outlive the call.
  static const LoadOptions options{};
  MemoryFiles files;
  files["file"] = file;
  thrAdoptHostRecord(files.record());
  request.fileName = "file";
  request.options = &options;
  return fltGetExtension(&request);
}

TEST(MetadataSearch, CommentsComeFromTheRightSegment) {
  const std::string plainExif = exif({{MAKE, ascii("maker")}});
  // The header is a valid little-endian TIFF one, but its directory offset, 65535, lies far beyond
  // the segment.
  const std::string brokenExif = exifSegment(blobOf("II*\0\xFF\xFF\0\0"s));
  // Of several COM segments the last counts, unless its text is one of the known signatures, which
  // are passed over. A description in Exif wins even over a later COM segment, but Exif that is
  // broken or lacks one does not hide the comment. A missing artist is an empty text, while a
  // missing F_NUMBER is an error. The keyword search passes over other resources and other
  // datasets until it finds a keyword, and damage behind a comment does not spoil it.
  const struct {
    std::string segments;
    int id;
    std::string expected;
  } cases[] = {
      {com("an earlier one") + com("last"), CMT_DESCRIPTION, "last"},
      {com("kept") + com("WANG02") + com("KELM Pictronomics Inc. V1.00\0"s) + com("KELM Pictronomics Inc. V1.01\0"s),
       CMT_DESCRIPTION, "kept"},
      {com("kept") + plainExif, CMT_DESCRIPTION, "kept"},
      {com("kept") + brokenExif, CMT_DESCRIPTION, "kept"},
      {exif({{270, ascii("from Exif")}}) + com("later"), CMT_DESCRIPTION, "from Exif"},
      {com("no artist"), CMT_ARTIST, ""},
      {xmp() + plainExif, CMT_MAKE, "maker"},
      {plainExif, F_NUMBER, failure(ERR_NOT_FOUND)},
      {plainExif + photoshopSegment({{1000, "odd"}, {1028, keyword()}}), KEYWORDS, "sea"},
      {segment(0xED, "other") + photoshopSegment({{1028, "\x1C\x02\x05\x00\x01x"s}}) +
           photoshopSegment({{1028, keyword()}}) + photoshopSegment({}),
       KEYWORDS, "sea"},
      {photoshopSegment({{1028, "rubbish"}}), KEYWORDS, failure(ERR_BAD_COMMENT)},
      {com("before the damage") + "\xFF\xDB\0\1"s, CMT_DESCRIPTION, "before the damage"},
  };
  for (const auto& item : cases)
    EXPECT_EQ(readComment(jpegWith(item.segments), item.id), item.expected) << &item - cases;
}

TEST(MetadataSearch, TheFirstExifSegmentHasTheTags) {
  const std::string maker = exif({{MAKE, ascii("maker")}});
  EXPECT_EQ(readMake(jpegWith(xmp() + maker + exif({{MAKE, ascii("other")}}))), "maker");
  // The first Exif segment settles the answer even when it lacks the tag; the second, which has
  // it, is not consulted.
  EXPECT_EQ(readMake(jpegWith(exif({{270, ascii("text")}}) + maker)), failure(ERR_NOT_FOUND));
  // Naming a TIFF format for a JPEG file is an invalid file, not a missing tag.
  EXPECT_EQ(readMake(jpegWith(maker), FMT_TIFF_JPEG_444), failure(ERR_INVALID_FILE));
}

TEST(MetadataSearch, SavedCommentsComeBack) {
  Comments comments({{CMT_DESCRIPTION, "a harbour"}, {CMT_MAKE, "maker"}});
  const struct {
    int32_t format;
    bool hasTags;
  } cases[] = {{FMT_JPEG_420, false},
               {FMT_KELM, false},
               {FMT_EXIF_JPEG_420, true},
               {FMT_TIFF_JPEG_422, true},
               {FMT_TIFF_KELM, true}};
  for (const auto [format, hasTags] : cases) {
    SCOPED_TRACE(format);
    Save save(smoothPicture(16, 16, 24), format, 20);
    save.request.passes = 3;  // a sequential proprietary file has no place for a comment
    // The same save without a comment table must yield an empty text, which shows that the
    // description found below comes from the table.
    EXPECT_EQ(readComment(save.file(), CMT_DESCRIPTION, format), "");
    save.request.commentTable = comments.table();
    const Blob file = save.file();
    EXPECT_EQ(readComment(file, CMT_DESCRIPTION, format), "a harbour");
    // The plain formats carry the description but no directory of tags, so there the maker cannot
    // be read back as a tag.
    EXPECT_EQ(readMake(file, format), hasTags ? "maker" : failure(ERR_NOT_FOUND));
  }
}

TEST(MetadataSearch, FilesWithoutHeadersHaveNothing) {
  const ResourceWatch watch;
  for (const Blob& file :
       {Blob{}, Blob{0xFF}, blobOf("no image at all"), savePicture(smoothPicture(8, 8, 8), FMT_KELM, 20)}) {
    TestBitmap stamp;
    EXPECT_EQ(readComment(file, CMT_DESCRIPTION), "");
    EXPECT_EQ(readMake(file), failure(ERR_NOT_FOUND));
    EXPECT_EQ(readStamp(file, stamp), ERR_NO_STAMP);
  }
  ExtensionRequest request{};
  // The extension reader differs from the calls above: a file too short to begin with is a read
  // error here, not an absence.
  EXPECT_EQ(readExtension({0xFF}, request), ERR_READ);
}

TEST(MetadataSearch, LackOfMemoryIsNotAbsence) {
  // Tag 33723 holds IPTC data, so in this file the keywords are reached through Exif instead of a
  // Photoshop segment.
  const Blob file = jpegWith(exif({{MAKE, ascii("maker")}, {33723, undefined(blobOf(keyword()))}}));
  CommentRequest comment{};
  comment.commentIndex = KEYWORDS;
  failEveryAllocation([&](ResourceWatch& watch, long n) {
    const int32_t answer = watch.failing(n, [&] { return callOn(file, fltComment, comment); });
    // No buffer is given, so an undisturbed call answers with the length alone: 3 for "sea". A
    // refused allocation must not be passed off as a missing keyword.
    EXPECT_EQ(answer, watch.refused() ? ERR_NO_MEMORY : 3);
  });
  failEveryAllocation([&](ResourceWatch& watch, long n) {
    const std::string answer = watch.failing(n, [&] { return readMake(file); });
    EXPECT_EQ(answer, watch.refused() ? failure(ERR_NO_MEMORY) : "maker");
  });
}

// What a host sees of one read: the answer and its own memory.
struct Read {
  int32_t status = 0;
  Blob value = Blob(64, 0xAA);
  uint16_t type = 0xAAAA;
  uint32_t count = 0xAAAAAAAA;

  bool operator==(const Read&) const = default;
  bool untouched() const { return value == Read{}.value && type == Read{}.type && count == Read{}.count; }
};

// A comment or a tag of a file, read into memory that holds other bytes before.
struct ReadCase {
  const char* name;
  Blob file;
  int32_t format;
  int commentId;   // or -1 for ...
  uint16_t tagId;  // ... this tag

  // The record is passed in the request, so the faults that a test installs in `files` reach each
  // read and seek of the call.
  Read run(MemoryFiles& files) const {
    files["file"] = file;
    Read read;
    if (commentId >= 0) {
      CommentRequest request{.fileName = "file",
                             .commentIndex = commentId,
                             .buffer = read.value.data(),
                             .bufferSize = uint32_t(read.value.size()),
                             .format = format};
      request.hostRecord = files.record();
      read.status = fltComment(&request);
    } else {
      TagRequest request{.fileName = "file",
                         .tagId = tagId,
                         .typeOut = &read.type,
                         .countOut = &read.count,
                         .valueBuffer = read.value.data(),
                         .format = format};
      request.hostRecord = files.record();
      read.status = fltGetTag(&request);
    }
    // This holds for failed reads as well: whichever call was made to fail, the file must be
    // closed again.
    EXPECT_EQ(files.openHandles(), 0U);
    return read;
  }
};

// A read that fails, for damage behind what it has found, for lack of memory or because a read or a seek of the host's
// fails, leaves the host's buffer, type and count as they were. Any other has the answer of an undisturbed read, or
// leaves them too, when what it could still read had nothing.
TEST(MetadataSearch, AReadThatFailsWritesNothing) {
  TiffBuilder tiff;
  // Both values are longer than the four bytes that fit into a directory entry, so they lie
  // elsewhere in the file and have to be fetched separately.
  tiff.addPage({{MAKE, ascii("a maker of cameras")}, {40000, shorts({1, 2, 3, 4, 5})}});
  const std::string keywords = keyword() + "\x1C\x02\x19\x00\x04sand"s;
  const ReadCase cases[] = {
      {"a COM segment before Exif", jpegWith(com("a comment") + exif({{MAKE, ascii("maker")}})), FMT_JPEG_444,
       CMT_DESCRIPTION, 0},
      {"keywords before damage", jpegWith(photoshopSegment({{1028, keywords + "\x7F and more"s}})), FMT_JPEG_444,
       KEYWORDS, 0},
      {"keywords", jpegWith(photoshopSegment({{1028, keywords}})), FMT_JPEG_444, KEYWORDS, 0},
      {"a text of a TIFF page", tiff.bytes, FMT_TIFF_JPEG_444, CMT_MAKE, 0},
      {"a tag of a TIFF page", tiff.bytes, FMT_TIFF_JPEG_444, -1, 40000},
      {"a tag of an Exif segment", jpegWith(exif({{MAKE, ascii("a maker of cameras")}})), FMT_JPEG_444, -1, MAKE},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFiles calm;
    const Read expected = c.run(calm);
    // A changed result is tolerated only if nothing was written. A read that reports success with
    // other bytes than the calm one fails here, because its memory is no longer untouched.
    const auto check = [&](const Read& read) {
      if (read.status < 0 || read != expected) {
        EXPECT_TRUE(read.untouched()) << "status " << read.status;
      }
    };
    // This matters for the damaged keywords: if the calm read already fails, it too must have
    // written nothing, although a good keyword stands before the damage.
    check(expected);
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      MemoryFiles files;
      check(watch.failing(n, [&] { return c.run(files); }));
    });
    for (const MemoryFiles::Fault fault : {MemoryFiles::Fault::Fail, MemoryFiles::Fault::Short}) {
      // Each round lets the fault begin one host call later, so every call of the read gets its
      // turn as the first to fail.
      for (int n = 1;; ++n) {
        MemoryFiles files;
        bool reached = false;
        files.fault = [&, calls = 0](MemoryFiles::Call) mutable {
          // Once the n-th call is reached, the short circuit stops the count at n. The fault
          // therefore lasts: that call and all later ones of the round are disturbed.
          reached = reached || ++calls == n;
          return calls == n ? fault : MemoryFiles::Fault::None;
        };
        const Read read = c.run(files);
        // With n beyond the last host call no fault occurred, so the read was undisturbed and all
        // places have been tried.
        if (!reached) break;
        check(read);
      }
    }
  }
}

TEST(MetadataSearch, ExtensionListIsTheHostsEvenAfterAnError) {
  // The list declares one entity of 4 bytes with the default byte '-' and the name "a". The piece
  // brings 3 bytes for offset 0 of entity 0, so the fourth keeps the default and the data reads
  // "abc-".
  const std::string list = segment(0xE2, "FPXR\0\0\1\0\1\0\0\0\4-a\0\0\0"s);
  const std::string piece = "FPXR\0\0\2\0\0\0\0\0\0abc"s;
  // The last piece has 6 bytes for an entity of 4. Under marker 0xE3 it is no extension data and
  // is ignored; under 0xE2 it is an error, yet what was gathered before it must remain.
  const std::pair<std::string, Status> cases[] = {{segment(0xE3, piece + "def"), STATUS_OK},
                                                  {segment(0xE2, piece + "def"), ERR_BAD_EXTENSION}};
  const ResourceWatch watch;
  for (const auto& [last, expected] : cases) {
    ExtensionRequest request{};
    EXPECT_EQ(readExtension(jpegWith(list + segment(0xE2, piece) + last), request), expected);
    ASSERT_TRUE(request.contentsList);
    EXPECT_EQ(std::string(static_cast<const char*>(request.contentsList->entries[0].data), 4), "abc-");
    // The list belongs to the caller whatever the status was, so it is freed in both cases.
    fpxFreeContents(request.contentsList);
  }
}

}  // namespace
}  // namespace zokap::test
