// The marker reader: what it forgives, what it refuses, and what it learns from the application segments.
#include <gtest/gtest.h>

#include "codec/control/control.h"
#include "codec/control/strips.h"
#include "codec/markers/reader.h"
#include "codec/markers/search.h"
#include "codec/markers/writer.h"
#include "filter/segments.h"
#include "filter/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

using namespace std::string_view_literals;
using Edit = void (*)(JpegParts&);

// Exercises the marker reader, and briefly the writer, by damaging a sound file in one place at a
// time. Most tests save this small picture, split it into JpegParts, let an Edit change a segment
// or the bytes around it, and join it again; the result must then load like the untouched file or
// give a certain code. Where the outcome shows only in the codec's state, a Reading feeds the
// bytes to a context directly. The edits index into segment bodies, which start behind the length
// field, so they rely on the layout that this save produces.
Blob sound() { return savePicture(smoothPicture(20, 20, 24), FMT_JPEG_420, 10); }

// Each call starts from a new sound file, so edits never add up between cases.
Blob edited(Edit edit) {
  JpegParts parts(sound());
  edit(parts);
  return parts.file();
}

// Fourteen bytes, with the field number and both sizes zero.
Blob avi1Body() { return blobOf("AVI1") + Blob(10); }

// A context that reads the given bytes, for what the readers leave where no export shows it.
class Reading {
 public:
  // The callback refers to this object, and the chunks that it lends point into stream_. That is
  // why a Reading cannot be copied and has to outlive all use of ctx.
  explicit Reading(Blob stream) : stream_(std::move(stream)) { ctx.input.readCallback = ReadCallback::to(*this); }
  Reading(const Reading&) = delete;

  // Lends everything from the position to the end, however little is wanted. A further call for
  // the current position then gets an empty chunk, which is the end of the input.
  Status operator()(int32_t position, uint32_t /*wanted*/, Bytes& chunk) {
    // The clamp turns a position past the end into an empty chunk; subspan must not be given an
    // offset beyond the size.
    chunk = Bytes(stream_).subspan(position == CURRENT_POSITION ? lent_ : std::min<size_t>(position, stream_.size()));
    lent_ = stream_.size();
    return STATUS_CONTINUE;
  }

  CodecContext ctx;

 private:
  Blob stream_;
  size_t lent_ = 0;
};

// The segment comes directly behind SOI, before the file's own JFIF segment.
Blob withSegment(int code, const Blob& body) {
  JpegParts parts(sound());
  parts.prepend(code, body);
  return parts.file();
}

// Each edit is something a tolerant reader has to step over or make good. The junk of a part
// follows that part's body, as does the third argument of prepend.
TEST(Headers, QuirksOfOtherWritersChangeNoPixel) {
  const std::pair<const char*, Edit> cases[] = {
      {"junk before SOI", [](JpegParts& p) { p.start = Blob(3900, 0x55) + p.start; }},
      {"one byte before SOI", [](JpegParts& p) { p.start = Blob{7} + p.start; }},
      {"a wrapper",
       [](JpegParts& p) {
         p.start = Blob{0x18, 0, 0x9C, 1, 2} + p.start;
       }},
      {"a comment before SOI", [](JpegParts& p) { p.start = segment(MKR_COM, blobOf("hello")) + p.start; }},
      {"fill bytes", [](JpegParts& p) { p.find(MKR_DQT)->junk = Blob(5, 0xFF); }},
      {"a stray zero", [](JpegParts& p) { p.find(MKR_DQT)->junk = {0}; }},
      {"a comment longer than declared", [](JpegParts& p) { p.prepend(MKR_COM, blobOf("hello"), blobOf(" world")); }},
      {"a comment shorter than declared",
       [](JpegParts& p) { p.start = p.start + Blob{0xFF, MKR_COM, 0, 9, 'h', 'i'}; }},
      {"junk behind APP5",
       [](JpegParts& p) {
         // The segment declares two bytes of body, and the 40 behind them belong to no segment.
         p.prepend(0xE5, {1, 2}, Blob(40, 3));
       }},
      {"markers without a body", [](JpegParts& p) { p.find(MKR_DQT)->junk = {0xFF, MKR_RST0, 9, 0xFF, MKR_JPG0, 9}; }},
      {"a sequential scan with its band left zero", [](JpegParts& p) { p[MKR_SOS][8] = 0; }},
      {"a height given by a DNL among the headers",
       [](JpegParts& p) {
         // Clearing the low byte makes the height 0, as 20 leaves the high byte empty. The DNL
         // then supplies the 20; without it the same edit gives ERR_BAD_DIMENSIONS in the next
         // test.
         p[MKR_SOF0][2] = 0;
         p.find(MKR_SOF0)->junk = segment(MKR_DNL, {0, 20});
       }},
      {"a precision of 16", [](JpegParts& p) { p[MKR_SOF0][0] = 16; }},
      {"a wide DQT",
       [](JpegParts& p) {
         // Rewrites the tables with 16-bit entries. Every 65th byte is a table's header and gets
         // the precision bit; each of the 64 values behind it gains a zero high byte, so 65 bytes
         // become 129.
         Blob wide;
         for (size_t i = 0; i < p[MKR_DQT].size(); ++i) {
           wide = i % 65 == 0 ? wide + Blob{uint8_t(0x10 | p[MKR_DQT][i])} : wide + Blob{0, p[MKR_DQT][i]};
         }
         // Assigned only after the loop, which still reads the old body.
         p[MKR_DQT] = wide;
       }},
      {"a DHT that a marker cuts short",
       [](JpegParts& p) {
         // The length of 28 covers itself (2), the table id (1), 16 counts and 9 values, but only
         // two values are there before the next marker. The reader must not swallow the segments
         // that follow. The scan does not use table 3, so its loss changes nothing.
         p.start = p.start + Blob{0xFF, MKR_DHT, 0, 28, 0x03, 0, 0, 0, 9} + Blob(12) + Blob{0, 1};
       }},
      {"Motion JPEG without a DHT, and with a DQT for each table",
       [](JpegParts& p) {
         // Repeats the second table in a segment of its own, starting behind the 65 bytes of the
         // first.
         p.prepend(MKR_DQT, slice(p[MKR_DQT], 65));
         p.prepend(MKR_APP0, avi1Body());
         // With an AVI1 segment in front, a file without a DHT still loads. The "no DHT" case
         // below makes the same cut without that segment and is refused.
         p.remove(MKR_DHT);
       }},
  };
  const Picture expected = loadPicture(sound());
  for (const auto& [name, edit] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(difference(loadPicture(edited(edit)), expected).max, 0);
  }
}

// Several cases are near neighbours of the accepted ones above: 5000 bytes of junk instead of
// 3900, or a precision of 10 instead of 16.
TEST(Headers, MalformedOnesGetTheirCode) {
  const std::tuple<const char*, Edit, int32_t> cases[] = {
      {"a compound document",
       [](JpegParts& p) {
         p.start = Blob{0xD0, 0xCF, 0x11, 0xE0} + p.start;
       },
       ERR_INVALID_FILE},
      {"too much junk", [](JpegParts& p) { p.start = Blob(5000, 0x55) + p.start; }, ERR_INVALID_FILE},
      {"a false wrapper",
       [](JpegParts& p) {
         // Agrees with the accepted wrapper in its first two bytes but not in the third.
         p.start = Blob{0x18, 0, 0} + p.start;
       },
       ERR_INVALID_FILE},
      {"EOI before any frame",
       [](JpegParts& p) {
         p.find(MKR_DQT)->junk = {0xFF, MKR_EOI};
       },
       ERR_INVALID_FILE},
      {"EOI before any scan",
       [](JpegParts& p) {
         p.find(MKR_SOF0)->junk = {0xFF, MKR_EOI};
       },
       ERR_INVALID_FILE},
      {"a length of 1",
       [](JpegParts& p) {
         // A length counts its own two bytes, so 1 is impossible.
         p.find(MKR_DQT)->junk = {0xFF, MKR_COM, 0, 1};
       },
       ERR_INVALID_FILE},
      {"endless comments that overlap",
       [](JpegParts& p) {
         // Each comment takes 4 bytes but declares 65519, so they reach over thousands of their
         // successors. The reader has to give up instead of working through them all.
         for (int i = 0; i < 20000; ++i) p.start.insert(p.start.end(), {0xFF, MKR_COM, 0xFF, 0xEF});
       },
       ERR_INVALID_FILE},
      {"no frame", [](JpegParts& p) { p.remove(MKR_SOF0); }, ERR_INVALID_FILE},
      {"no DHT", [](JpegParts& p) { p.remove(MKR_DHT); }, ERR_INVALID_FILE},
      {"arithmetic coding", [](JpegParts& p) { p.find(MKR_SOF0)->code = 0xC9; }, ERR_INVALID_FILE},
      {"a precision of 10", [](JpegParts& p) { p[MKR_SOF0][0] = 10; }, ERR_INVALID_FILE},
      {"two components", [](JpegParts& p) { p[MKR_SOF0][5] = 2; }, ERR_INVALID_FILE},
      {"a height left to DNL", [](JpegParts& p) { p[MKR_SOF0][2] = 0; }, ERR_BAD_DIMENSIONS},
      {"a factor of 0", [](JpegParts& p) { p[MKR_SOF0][10] = 0x10; }, ERR_BAD_SAMPLING},
      {"a factor of 5", [](JpegParts& p) { p[MKR_SOF0][7] = 0x51; }, ERR_BAD_SAMPLING},
      {"factors of 3 and 2", [](JpegParts& p) { p[MKR_SOF0][10] = 0x32; }, ERR_BAD_SAMPLING},
      {"no largest component", [](JpegParts& p) { p[MKR_SOF0][7] = 0x21, p[MKR_SOF0][10] = 0x12; }, ERR_BAD_SAMPLING},
      {"Tq 4 in the SOF", [](JpegParts& p) { p[MKR_SOF0][8] = 4; }, ERR_BAD_QUANT_TABLE},
      {"Tq 4 in the DQT", [](JpegParts& p) { p[MKR_DQT][0] = 4; }, ERR_BAD_QUANT_TABLE},
      {"an undefined Tq", [](JpegParts& p) { p[MKR_SOF0][14] = 2; }, ERR_BAD_QUANT_TABLE},
      {"Td 4", [](JpegParts& p) { p[MKR_SOS][2] = 0x40; }, ERR_INVALID_FILE},
      {"Ta 4", [](JpegParts& p) { p[MKR_SOS][2] = 0x04; }, ERR_INVALID_FILE},
      {"an undefined Td", [](JpegParts& p) { p[MKR_SOS][2] = 0x30; }, ERR_BAD_DC_TABLE},
      {"an undefined Ta", [](JpegParts& p) { p[MKR_SOS][2] = 0x03; }, ERR_BAD_AC_TABLE},
      {"an empty scan",
       [](JpegParts& p) {
         // No components, followed directly by the band from 0 to 63.
         p[MKR_SOS] = {0, 0, 63, 0};
       },
       ERR_INVALID_FILE},
      {"a component twice", [](JpegParts& p) { p[MKR_SOS][5] = 2; }, ERR_INVALID_FILE},
      {"an unknown component", [](JpegParts& p) { p[MKR_SOS][5] = 9; }, ERR_INVALID_FILE},
      {"a short SOF", [](JpegParts& p) { p[MKR_SOF0].pop_back(); }, ERR_INVALID_FILE},
      {"a short SOS", [](JpegParts& p) { p[MKR_SOS].pop_back(); }, ERR_INVALID_FILE},
      {"a short DHT", [](JpegParts& p) { p[MKR_DHT].pop_back(); }, ERR_INVALID_FILE},
      {"a short DQT", [](JpegParts& p) { p[MKR_DQT].pop_back(); }, ERR_INVALID_FILE},
      {"a short DRI", [](JpegParts& p) { p.prepend(MKR_DRI, {0}); }, ERR_INVALID_FILE},
      {"an oversized DHT", [](JpegParts& p) { p[MKR_DHT] = p[MKR_DHT] + p[MKR_DHT]; }, ERR_INVALID_FILE},
      {"no data", [](JpegParts& p) { p.data.clear(); }, ERR_HUFFMAN},
      {"half a marker for data", [](JpegParts& p) { p.data = {0xFF}; }, ERR_HUFFMAN},
      {"another sampling among the data",
       [](JpegParts& p) {
         // A copy, so the real header keeps its sampling and only the frame among the data
         // differs.
         Blob frame = p[MKR_SOF0];
         frame[7] = 0x44;
         p.data = segment(MKR_SOF0, frame) + p.data;
       },
       ERR_INVALID_FILE},
  };
  for (const auto& [name, edit, code] : cases) {
    SCOPED_TRACE(name);
    // Made before the load and gone after it, so whatever it notes belongs to this case alone.
    const ResourceWatch watch;
    EXPECT_EQ(loadFile(edited(edit)).status, code);
  }
  EXPECT_EQ(describe(Blob{0xFF, MKR_SOI, 0xFF, MKR_EOI}).status, ERR_INVALID_FILE);
  // The data ends in the middle of a marker, which is a read error and not an invalid file.
  EXPECT_EQ(describe(Blob{0xFF}).status, ERR_READ);
}

TEST(Headers, AFrameAmongTheDataCannotResizeTheImage) {
  const Blob file = edited([](JpegParts& p) {
    Blob frame = p[MKR_SOF0];
    // Sets the high bytes of height and width, turning 20 into 0x7F14 = 32532. Unlike a change of
    // sampling, this is ignored and not refused, and the picture keeps its size.
    frame[1] = frame[3] = 0x7F;
    p.data = segment(MKR_SOF0, frame) + p.data;
  });
  EXPECT_EQ(loadPicture(file), loadPicture(sound()));
}

TEST(Headers, TheWangCommentLeadsToTheFirstStripOnce) {
  const Blob table = huffmanTable(0, {1}, {0});
  const Blob head = marker(MKR_SOI) + segment(MKR_COM, blobOf("WANG01")) + table + table + frameHeader(MKR_SOF0, 8, 8);
  // A strip behind junk, and one that lies back at the comment.
  for (const auto& [junk, firstStrip] : {std::pair{Blob(9, 1), head.size() + 9}, {Blob(), 2}}) {
    // The stream ends with the scan header, so a reader that stops right behind it stands at the
    // stream's size.
    const Blob stream = head + junk + scanHeader();
    Reading reading(stream);
    ASSERT_EQ(cdcAllocStripArrays(reading.ctx.stripTable, 1), STATUS_CONTINUE);
    // In the second case the offset 2 is that of the comment itself. Following it again on the
    // second visit would never end.
    reading.ctx.stripTable.stripOffsets[0] = firstStrip;
    EXPECT_EQ(mkrReadHeaders(reading.ctx), STATUS_CONTINUE);
    EXPECT_EQ(bufTell(reading.ctx.input), std::ssize(stream));
  }
  // With no strip table there is nowhere to jump to, and the bytes are skipped as ordinary junk.
  Reading withoutStrips(head + Blob(9, 1) + scanHeader());
  EXPECT_EQ(mkrReadHeaders(withoutStrips.ctx), STATUS_CONTINUE);
}

TEST(Headers, VideoSegmentsGiveTheFieldAndItsSizes) {
  constexpr uint32_t ODD = CCF_AVI1 | CCF_FIELD_ODD;
  constexpr uint32_t EVEN = CCF_AVI1 | CCF_FIELD_EVEN;
  // Byte 4 gives the field, as a digit or as a number. Two big-endian sizes follow from byte 6: 0,
  // 0, 1, 8 is 0x108. A body one byte short leaves both at 0. Where "96 A" stands at byte 10, the
  // size is little-endian instead, 8, 1, 0, 0, and an odd field gets it twice. KJIF counts only
  // with a 2 in byte 12.
  const struct {
    std::string_view body;
    uint32_t flags, padded = 0, plain = 0;
  } cases[] = {
      {"AVI1\0\0\0\0\1\x08\0\0\1\2"sv, CCF_AVI1, 0x108, 0x102},
      {"AVI11\0\0\0\0\x08\0\0\0\7"sv, ODD, 8, 7},
      {"AVI12\0\0\0\0\x08\0\0\0"sv, EVEN},
      {"AVI1\3\0\0\0\0\x08\0\0\0\7"sv, 0, 8, 7},
      {"AVI1\1\0\x08\1\0\00096 A"sv, ODD, 0x108, 0x108},
      {"AVI1\2\0\x08\1\0\00096 A"sv, EVEN},
      {"AVI1"sv, 0},
      {"KJIF........\2"sv, CCF_KJIF2},
      {"KJIF........\1"sv, 0},
      {"KJIF...."sv, 0},
  };
  for (const auto& c : cases) {
    Reading reading(withSegment(MKR_APP0, blobOf(c.body)));
    ASSERT_EQ(mkrReadHeaders(reading.ctx), STATUS_CONTINUE);
    const FieldData& fields = reading.ctx.fields;
    // Compares the whole flag word, so a case also fails when some other flag is set.
    EXPECT_EQ(std::tuple(reading.ctx.flags, fields.fieldSize1, fields.fieldSize2),
              std::tuple(c.flags, c.padded, c.plain))
        << "case " << &c - cases;
  }
}

TEST(Headers, ACallbackSeesEverySegmentAndOverrulesARefusal) {
  JpegParts parts(withSegment(MKR_APP0, blobOf("KJIF") + Blob(16)));
  // Arithmetic coding is refused without a callback, as the malformed cases show, so reading on
  // here is the callback's doing.
  parts.find(MKR_SOF0)->code = 0xC9;
  std::vector<std::pair<int, size_t>> expected{{MKR_SOI, 0}};
  for (const auto& part : parts.segments) expected.emplace_back(part.code, part.body.size());
  // The body has 4 + 16 = 20 bytes, of which the callback sees 12.
  expected[1].second -= 8;  // The tail of a KJIF segment is kept back.

  std::vector<std::pair<int, size_t>> seen;
  auto note = [&](int code, Bytes body) {
    seen.emplace_back(code, body.size());
    return STATUS_CONTINUE;
  };
  Reading reading(parts.file());
  reading.ctx.reader.markerCallback = MarkerCallback::to(note);
  EXPECT_EQ(mkrReadHeaders(reading.ctx), STATUS_CONTINUE);
  EXPECT_EQ(seen, expected);
}

// The count covers table segments only: Adobe segments and junk add nothing, and EOI ends the
// block before the second pair. The block cut short by a byte still reports its one whole table
// along with the error.
TEST(Headers, ABlockOfTablesEndsWhereItsLengthSays) {
  const Blob tables = flatQuantTable(1) + huffmanTable(0, {1}, {0});
  const Blob adobe = segment(MKR_APP14, blobOf("Adobe") + Blob(7));
  const struct {
    Blob block;
    int status, count;
  } cases[] = {
      {marker(MKR_SOI) + tables + marker(MKR_EOI) + tables, STATUS_CONTINUE, 2},
      {adobe + Blob(3, 1) + marker(MKR_RST0) + Blob(3, 1) + tables + adobe, STATUS_CONTINUE, 2},
      {slice(tables, 0, tables.size() - 1), ERR_INVALID_FILE, 1},
      {marker(MKR_JPG0) + tables, ERR_INVALID_FILE, 0},
  };
  for (const auto& c : cases) {
    // The bytes on either side make sure that the position and the length are both honoured; the
    // cut table must not be completed from the 40 zeros.
    Reading reading(Blob(5) + c.block + Blob(40));
    // No case expects -1, so a count that was never set shows.
    int count = -1;
    EXPECT_EQ(mkrReadTableBlock(reading.ctx, 5, c.block.size(), count), c.status) << "case " << &c - cases;
    EXPECT_EQ(count, c.count);
  }
}

TEST(Headers, SearchesFindTheNearestMarkerWithinTheirLimit) {
  const Blob soi{0xFF, MKR_SOI, 0xFF, 0};
  const auto foundAt = [&](SearchDirection direction, uint32_t limit) {
    // The markers lie at 0, 4, 208 and 212. From 108 the nearest are 100 bytes ahead and 104 back,
    // so limits of 100 and 99 fall on either side of the first, and 103 just misses the second.
    Reading reading(soi + soi + Blob(200) + soi + soi);
    reading.ctx.reader.searchLimit = limit;
    EXPECT_EQ(bufSeek(reading.ctx.input, 108), STATUS_CONTINUE);
    const Status status = mkrFindSoi(reading.ctx, direction);
    return status == STATUS_CONTINUE ? bufTell(reading.ctx.input) : int32_t{status};
  };
  EXPECT_EQ(foundAt(SearchDirection::Forward, 100), 208);
  EXPECT_EQ(foundAt(SearchDirection::Forward, 99), ERR_INVALID_FILE);
  EXPECT_EQ(foundAt(SearchDirection::Backward, UINT32_MAX), 4);
  EXPECT_EQ(foundAt(SearchDirection::Backward, 103), ERR_INVALID_FILE);
}

TEST(Headers, NoneAreWrittenForALayoutThatTheyCannotDescribe) {
  CodecContext ctx;
  ctx.format.saveLayout = LAYOUT_CUSTOM4;
  EXPECT_EQ(mkrWriteHeaders(ctx, HeaderForm::Full), ERR_BAD_FORMAT);
  ctx.format.saveLayout = LAYOUT_GREY12;
  EXPECT_EQ(mkrWriteAbbrev(ctx), ERR_BAD_FORMAT);
}

TEST(Headers, TheResolutionFollowsTheUnit) {
  // Unit 1 is dots per inch: 1 * 256 + 44 = 300. Unit 2 is per centimetre: 100 * 2.54 = 254, and
  // 39 gives 99. Unit 0 is only a ratio, so 1:2 keeps the host's 96 and makes y 192, while the
  // bitmap gets 0. A zero density or an unknown unit leaves the host's values alone.
  const struct {
    Blob unitAndDensities;
    int x, y;  // in the info record, where the host put 96 and 97
    int xInBitmap;
  } cases[] = {
      {{1, 1, 44, 0, 72}, 300, 72, 300}, {{2, 0, 100, 0, 39}, 254, 99, 254}, {{0, 0, 1, 0, 2}, 96, 192, 0},
      {{0, 0, 0, 0, 2}, 96, 97, 0},      {{7, 0, 50, 0, 50}, 96, 97, 0},
  };
  for (const auto& c : cases) {
    JpegParts parts(sound());
    // The unit lies behind the five bytes of "JFIF" with its NUL and the two of the version.
    std::ranges::copy(c.unitAndDensities, parts[MKR_APP0].begin() + 7);
    MemoryFiles files;
    files["a"] = parts.file();
    ImageInfoRecord info{.xResolution = 96, .yResolution = 97, .infoFlags = 0x10};
    InfoRequest request{.fileHandle = files.open("a"), .info = &info, .hostRecord = files.record()};
    ASSERT_EQ(fltInfo(&request), STATUS_OK);
    EXPECT_EQ(std::tuple(int(info.xResolution), int(info.yResolution), int(info.infoFlags)),
              std::tuple(c.x, c.y, 0x10));
    // The handle came from the caller, so fltInfo must leave it open.
    EXPECT_EQ(files.openHandles(), 1U);
    EXPECT_EQ(loadFile(files, "a").bitmap.xResolution, c.xInBitmap);
  }
}

TEST(Headers, ThumbnailsAndTheOldSignatureAreReported) {
  const auto flagsOf = [](Edit edit) { return describe(edited(edit)).info.infoFlags; };
  // Bytes 12 and 13 are the thumbnail's width and height; the flag follows from them although no
  // pixels are there.
  EXPECT_EQ(flagsOf([](JpegParts& p) { p[MKR_APP0][12] = p[MKR_APP0][13] = 1; }), INFOF_HAS_STAMP);
  EXPECT_EQ(flagsOf([](JpegParts& p) { p.find(MKR_APP0)->junk = segment(MKR_APP0, blobOf("JFXX\0\x10"sv)); }),
            INFOF_HAS_STAMP);
  EXPECT_EQ(flagsOf([](JpegParts& p) { p.prepend(MKR_APP0, blobOf("JFXX\0\x10"sv)); }), 0U) << "JFXX before JFIF";
  EXPECT_EQ(describe(edited([](JpegParts& p) { p[MKR_COM][27] = '0'; })).info.viewPerspective, VP_BOTTOM_LEFT);
}

TEST(Headers, EveryWayOfSayingRgbSkipsTheColourTransform) {
  const Picture untransformed = loadPicture(sound(), {.flags = LOADF_RGB});
  // If both loads agreed, the comparisons below would prove nothing.
  ASSERT_NE(untransformed, loadPicture(sound()));
  const Edit cases[] = {
      [](JpegParts& p) { p.prepend(MKR_APP14, blobOf("ADOBE") + Blob(7)); },
      [](JpegParts& p) {
        p.prepend(MKR_APP6, blobOf("NITF") + Blob(13) + Blob{1, 0, 0, 0});
      },
      [](JpegParts& p) {
        // The ids change in the frame and in the scan together, because a scan that names a
        // component unknown to the frame is refused.
        for (int c = 0; c < 3; ++c) p[MKR_SOF0][6 + 3 * c] = p[MKR_SOS][1 + 2 * c] = "RGB"[c];
      },
  };
  for (const Edit edit : cases) EXPECT_EQ(loadPicture(edited(edit)), untransformed);
  // A last byte of 1 declares YCbCr, so the transform stays.
  const Blob adobeYcc = edited([](JpegParts& p) { p.prepend(MKR_APP14, blobOf("Adobe") + Blob(6) + Blob{1}); });
  EXPECT_EQ(loadPicture(adobeYcc), loadPicture(sound()));

  const Blob grey = savePicture(smoothPicture(20, 20, 8), FMT_JPEG_444, 10);
  // A grey picture has no colours to transform, so neither flag may change it.
  for (const uint32_t flags : {LOADF_RGB, LOADF_LAB}) EXPECT_EQ(loadPicture(grey, {.flags = flags}), loadPicture(grey));
}

TEST(Headers, TheLargestImageReportsASizeThatHasNotWrapped) {
  // Fills both height and width. At three bytes a pixel, 65535 * 65535 is about 12.9 billion
  // bytes, far more than 32 bits hold, so the size has to stop at the maximum.
  const Loaded huge = describe(edited([](JpegParts& p) { std::fill_n(&p[MKR_SOF0][1], 4, 0xFF); }));
  EXPECT_EQ(huge.info.width, 65535);
  EXPECT_EQ(huge.info.imageSize, UINT32_MAX);
}

}  // namespace
}  // namespace zokap::test
