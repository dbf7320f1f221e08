#include "codec/markers/reader.h"

#include <algorithm>
#include <array>
#include <span>

#include "codec/markers/app_reader.h"
#include "codec/markers/markers.h"
#include "codec/markers/search.h"
#include "codec/markers/segments.h"
#include "codec/tables/default_tables.h"

namespace zokap {
namespace {

using BytePair = std::array<uint8_t, 2>;

struct Segment {
  int code = 0;
  Bytes body;
};

bool isExtensionMarker(int code) { return code >= MKR_JPG0 && code <= MKR_JPG13; }
bool isTableMarker(int code) { return code == MKR_DHT || code == MKR_DQT; }

// Reads the marker at which the input stands, and any fill bytes before it (T.81 B.1.1.2).
Status readMarker(CodecContext& ctx, int& code) {
  InputStream& in = ctx.input;
  BytePair pair{};
  TRY(bufRead(in, pair));
  if (pair[0] != MKR_PREFIX) return ERR_INVALID_FILE;
  if (pair[1] == MKR_PREFIX) {
    TRY(bufSkip(in, -1));
    TRY(mkrResync(ctx));
    TRY(bufRead(in, pair));
  }
  code = pair[1];
  return STATUS_CONTINUE;
}

// The body stays valid until the next one is read.
Status readBody(CodecContext& ctx, Bytes& body) {
  BytePair field{};
  TRY(bufRead(ctx.input, field));
  const size_t length = ByteReader(field).u16be();
  if (length < field.size()) return ERR_INVALID_FILE;

  HeapArray<uint8_t>& buffer = ctx.reader.segmentBuffer;
  const size_t size = length - field.size();
  if (!buffer || buffer.size() < size) buffer = HeapArray<uint8_t>::uninitialised(size);
  if (!buffer) return ERR_NO_MEMORY;
  const MutableBytes room = buffer.span().first(size);
  body = room;
  return bufRead(ctx.input, room);
}

Status readSegment(CodecContext& ctx, Segment& segment) {
  segment = {};
  TRY(readMarker(ctx, segment.code));
  const bool hasBody = hasSegment(segment.code) && !isExtensionMarker(segment.code);
  return hasBody ? readBody(ctx, segment.body) : STATUS_CONTINUE;
}

// Counts the bytes of segments read between the strips of a page or inside its data, which end where the input stands.
// Past what the page may read, its data counts as ended.
Status chargeParsed(CodecContext& ctx, size_t bytes) {
  ctx.coder.cost.parsed += bytes;
  return ctx.sharedTiles.chargeParsed(bufTell(ctx.input), bytes) ? STATUS_CONTINUE : ERR_BUFFER_SHORT;
}

// Some writers get a comment's length wrong. When no marker follows it, the next one is sought from its start.
// That has a limit, or a file of such comments could have a whole segment read for every four of its bytes.
Status mkrReadCom(CodecContext& ctx, Bytes body) {
  constexpr size_t MAX_REREAD = 64 * MAX_SEGMENT_BODY;
  if (isSignature(body, OLD_SIGNATURE)) ctx.image.viewPerspective = VP_BOTTOM_LEFT;
  Bytes next;
  TRY(bufInput(ctx.input, next));
  if (next.empty() || next[0] == MKR_PREFIX) return STATUS_CONTINUE;
  if (ctx.reader.rereadBytes > MAX_REREAD) return ERR_INVALID_FILE;
  ctx.reader.rereadBytes += body.size();
  TRY(bufSkip(ctx.input, -std::ssize(body)));
  return mkrResync(ctx);
}

// Takes a header segment into the context. The processes that the codec lacks are refused.
Status takeSegment(CodecContext& ctx, Segment& segment) {
  if (isAppMarker(segment.code)) {
    segment.body = mkrReadApp(ctx, segment.code, segment.body);
    return STATUS_CONTINUE;
  }
  if (segment.code == MKR_SOF2) ctx.flags |= CCF_PROGRESSIVE;
  if (segment.code == MKR_SOF3) ctx.flags |= CCF_LOSSLESS;
  if (isFrameMarker(segment.code)) return mkrReadSof(ctx, segment.body);
  switch (segment.code) {
    case MKR_DHT:
      return mkrReadDht(ctx, segment.body, ctx.tables);
    case MKR_DQT:
      return mkrReadDqt(ctx.tables, segment.body);
    case MKR_DRI:
      return mkrReadDri(ctx, segment.body);
    case MKR_DNL:
      return mkrReadDnl(ctx.image, segment.body);
    case MKR_SOS:
      return mkrReadSos(ctx, segment.body);
    case MKR_COM:
      return mkrReadCom(ctx, segment.body);
    default:
      return hasSegment(segment.code) ? ERR_INVALID_FILE : STATUS_CONTINUE;
  }
}

// A tiled TIFF page has its thumbnail among the shared tables, and a proprietary file its comment behind the header.
Status takeAndShowSegment(CodecContext& ctx, Segment& segment) {
  TRY(takeSegment(ctx, segment));
  return ctx.reader.markerCallback ? ctx.reader.markerCallback(segment.code, segment.body) : STATUS_CONTINUE;
}

// Leaves the input at the stream's SOI, or at a comment that comes before it.
Status findStartOfData(CodecContext& ctx) {
  constexpr BytePair COMPOUND_FILE{0xD0, 0xCF};  // Such a document may hold JPEG streams, but is no image.
  constexpr BytePair COMPOUND_FILE_REST{0x11, 0xE0};
  constexpr uint8_t WRAPPER_FIRST = 0x18;
  constexpr uint8_t WRAPPER_THIRD = 0x9C;

  InputStream& in = ctx.input;
  BytePair pair{};
  TRY(bufRead(in, pair));
  if (pair == COMPOUND_FILE) {
    TRY(bufRead(in, pair));
    if (pair == COMPOUND_FILE_REST) return ERR_INVALID_FILE;
  }
  if (pair[0] == MKR_PREFIX && (pair[1] == MKR_SOI || pair[1] == MKR_COM)) return bufSkip(in, -MARKER_SIZE);
  if (pair[0] == WRAPPER_FIRST) {
    TRY(bufRead(in, pair[0]));
    if (pair[0] != WRAPPER_THIRD) return ERR_INVALID_FILE;
  } else if (pair[1] == MKR_PREFIX) {
    TRY(bufSkip(in, -1));
  }
  return mkrFindSoi(ctx, SearchDirection::Forward);
}

// TIFF files whose headers carry the comment "WANG" have junk behind their tables. The headers go on in the first
// strip, after four Huffman tables or after a grey frame and two.
class WangCountdown {
 public:
  Status note(CodecContext& ctx, const Segment& segment) {
    if (segment.code == MKR_COM && !jumped_ && (armed_ || isWangComment(segment.body))) {
      armed_ = true;
      left_ = HUFFMAN_TABLES;
    }
    const bool greyFrame = isFrameMarker(segment.code) && ctx.frame.sampling.componentCount == 1;
    if (!armed_ || (!greyFrame && segment.code != MKR_DHT)) return STATUS_CONTINUE;
    left_ -= greyFrame ? 2 : 1;
    if (left_ != 0) return STATUS_CONTINUE;

    armed_ = false;
    jumped_ = true;  // A second jump could lead round in a circle.
    if (ctx.stripTable.stripCount == 0) return mkrResync(ctx);
    const int64_t firstStrip = ctx.stripTable.stripOffsets[0];
    return greyFrame || firstStrip > bufTell(ctx.input) ? bufSeek(ctx.input, firstStrip) : STATUS_CONTINUE;
  }

 private:
  static constexpr int HUFFMAN_TABLES = 4;

  bool armed_ = false;
  bool jumped_ = false;
  int left_ = 0;
};

// The segments behind which files are known to have stray bytes.
bool needsResync(int code) {
  return isRestartMarker(code) || isExtensionMarker(code) ||
         (isAppMarker(code) && code != MKR_APP0 && code != MKR_APP6);
}

// A zero too many, as some writers leave behind a text.
Status skipStrayZero(InputStream& in) {
  Bytes next;
  TRY(bufInput(in, next));
  if (!next.empty() && next[0] == 0) bufConsume(in, 1);
  return STATUS_CONTINUE;
}

struct TableCount {
  int segments = 0;
  bool huffman = false;
};

// Motion JPEG implies the tables of T.81 K.3.
void assumeStandardHuffmanTables(TableSet& tables) {
  tables.dcRecords[0] = DC_LUMINANCE;
  tables.dcRecords[1] = DC_CHROMINANCE;
  tables.acRecords[0] = AC_LUMINANCE;
  tables.acRecords[1] = AC_CHROMINANCE;
}

Status checkTables(CodecContext& ctx, TableCount tables) {
  const bool lossless = ctx.has(CCF_LOSSLESS);
  if (ctx.has(CCF_AVI1) && !lossless) {
    if (!tables.huffman) assumeStandardHuffmanTables(ctx.tables);
    ++tables.segments;
  }
  const bool tablesElsewhere = ctx.has(CCF_TIFF_READ);
  return tablesElsewhere || tables.segments >= (lossless ? 1 : 2) ? STATUS_CONTINUE : ERR_INVALID_FILE;
}

// ---- Segments between the strips of a page, whose effect is kept for the other strips at the same offset

template <class Table, size_t N>
void takeDefined(std::array<Table, N>& records, const std::array<Table, N>& defined) {
  for (size_t slot = 0; slot < N; ++slot) {
    if (defined[slot].defined) records[slot] = defined[slot];
  }
}

// The records that the segments have defined. A reference points at a record, not at its contents, so that a table
// defined after the scan header still serves its scan.
void takeDefinedTables(TableSet& tables, const TableSet& defined) {
  takeDefined(tables.quantRecords, defined.quantRecords);
  takeDefined(tables.dcRecords, defined.dcRecords);
  takeDefined(tables.acRecords, defined.acRecords);
}

// Keeps a frame or scan header that has been read, and lets go of those whose effect it hides. Between the strips of a
// page a scan names every component of the frame, so it sets all that an earlier scan set; what counts before it is
// only the frame header that it was read against. A frame header replaces the frame whole, but not the scan and table
// references of the scan before it. So at most a frame, a scan and a frame remain. A frame header that was read once
// is read again alike, since it must repeat the page's precision and sampling; of scans that stand before any frame
// header, only the last is read again.
void keepHeader(ScanHeaders& kept, int code, Bytes body) {
  std::array<ScanHeaders::Header, ScanHeaders::MOST_HEADERS>& headers = kept.headers;
  int& count = kept.headerCount;
  if (code == MKR_SOS) {
    int frame = count - 1;
    while (frame >= 0 && headers[frame].code == MKR_SOS) --frame;
    if (frame >= 0) headers[0] = headers[frame];
    count = frame >= 0 ? 1 : 0;
  } else if (count > 0 && headers[count - 1].code != MKR_SOS) {
    --count;
  }
  ScanHeaders::Header& header = headers[count++];
  header.code = static_cast<uint8_t>(code);
  header.size = static_cast<uint8_t>(body.size());
  std::ranges::copy(body, header.body.begin());
}

// As mkrReadScanSegment, but the tables go into `kept`, and the frame and scan headers are noted there too.
Status readAndKeepSegment(CodecContext& ctx, int code, ScanHeaders& kept) {
  const bool matters = isTableMarker(code) || code == MKR_DRI || code == MKR_SOS || isFrameMarker(code);
  if (!matters) return mkrReadScanSegment(ctx, code);
  Segment segment{code};
  TRY(readBody(ctx, segment.body));
  TRY(chargeParsed(ctx, 2 * MARKER_SIZE + segment.body.size()));
  switch (code) {
    case MKR_DQT:
      return mkrReadDqt(kept.tables, segment.body);
    case MKR_DHT:
      return mkrReadDht(ctx, segment.body, kept.tables);
    case MKR_DRI:
      TRY(mkrReadDri(ctx, segment.body));
      kept.setsInterval = true;
      kept.restartInterval = ctx.restartInterval;
      return STATUS_CONTINUE;
    default:
      break;
  }
  if (segment.body.size() > ScanHeaders::MOST_BODY) return ERR_INVALID_FILE;
  TRY(code == MKR_SOS ? mkrReadSos(ctx, segment.body) : mkrReadRepeatedSof(ctx, segment.body));
  keepHeader(kept, code, segment.body);
  return STATUS_CONTINUE;
}

// The data begins where the input stands.
Status keepDataStart(CodecContext& ctx, ScanHeaders* kept) {
  if (kept == nullptr) return STATUS_CONTINUE;
  takeDefinedTables(ctx.tables, kept->tables);
  kept->dataStart = bufTell(ctx.input);
  kept->complete = true;
  return STATUS_CONTINUE;
}

}  // namespace

Status mkrReadHeaders(CodecContext& ctx) {
  ctx.reader.jfifSeen = false;
  TRY(findStartOfData(ctx));
  TableCount tables;
  WangCountdown wang;
  for (Segment segment; segment.code != MKR_SOS;) {
    TRY(skipStrayZero(ctx.input));
    TRY(readSegment(ctx, segment));
    if (segment.code == MKR_EOI) return STATUS_CONTINUE;

    Status status = isExtensionMarker(segment.code) ? STATUS_CONTINUE : takeSegment(ctx, segment);
    if (status == STATUS_CONTINUE) status = wang.note(ctx, segment);
    // The callback has the last word, so that metadata can be found in an image that cannot be decoded.
    if (ctx.reader.markerCallback) status = ctx.reader.markerCallback(segment.code, segment.body);
    TRY(status);

    if (isTableMarker(segment.code)) ++tables.segments;
    if (segment.code == MKR_DHT) tables.huffman = true;
    if (needsResync(segment.code)) TRY(mkrResync(ctx));
  }
  return checkTables(ctx, tables);
}

Status mkrReadTableBlock(CodecContext& ctx, int64_t position, uint32_t length, int& tableSegments) {
  tableSegments = 0;
  ctx.reader.jfifSeen = false;
  TRY(bufSeek(ctx.input, position));
  const int64_t end = position + length;
  for (Segment segment; end - bufTell(ctx.input) > MARKER_SIZE && segment.code != MKR_EOI;) {
    TRY(readSegment(ctx, segment));
    if (bufTell(ctx.input) > end) return ERR_INVALID_FILE;
    TRY(takeAndShowSegment(ctx, segment));
    if (isTableMarker(segment.code)) ++tableSegments;
    if (needsResync(segment.code) && bufTell(ctx.input) < end) TRY(mkrResync(ctx));
  }
  return STATUS_CONTINUE;
}

Status mkrReadKelmSegments(CodecContext& ctx) {
  bool tableSeen = false;
  for (Segment segment; segment.code != MKR_SOS;) {
    TRY(readSegment(ctx, segment));
    if (segment.code == MKR_EOI) {
      ctx.scan = {};
      return STATUS_CONTINUE;
    }
    if (segment.code == MKR_SOF3 || isAppMarker(segment.code) || isRestartMarker(segment.code)) return ERR_INVALID_FILE;
    TRY(takeAndShowSegment(ctx, segment));
    tableSeen = tableSeen || isTableMarker(segment.code);
  }
  return tableSeen ? STATUS_CONTINUE : ERR_INVALID_FILE;
}

Status mkrReadScanSegment(CodecContext& ctx, int code) {
  TRY(chargeParsed(ctx, MARKER_SIZE));
  if (!hasSegment(code)) return STATUS_CONTINUE;
  Segment segment{code};
  TRY(readBody(ctx, segment.body));
  TRY(chargeParsed(ctx, MARKER_SIZE + segment.body.size()));
  if (isFrameMarker(code)) return mkrReadRepeatedSof(ctx, segment.body);
  const bool matters = isTableMarker(code) || code == MKR_DRI || code == MKR_SOS;
  return matters ? takeSegment(ctx, segment) : STATUS_CONTINUE;
}

Status mkrReadToScanData(CodecContext& ctx, ScanHeaders* kept) {
  InputStream& in = ctx.input;
  if (kept != nullptr) *kept = {.dataLimit = in.limit};
  for (;;) {
    Bytes next;
    TRY(bufInput(in, next));
    if (next.empty()) return ERR_HUFFMAN;
    if (next[0] != MKR_PREFIX) return keepDataStart(ctx, kept);

    BytePair pair{};
    const Status status = bufRead(in, pair);
    TRY(status == ERR_BUFFER_SHORT ? ERR_HUFFMAN : status);
    if (pair[1] == 0 || pair[1] == MKR_EOI) {
      TRY(bufSkip(in, -MARKER_SIZE));
      return keepDataStart(ctx, kept);
    }
    if (pair[1] == MKR_PREFIX) {
      TRY(bufSkip(in, -1));
      TRY(chargeParsed(ctx, 1));
    } else {
      TRY(kept != nullptr ? readAndKeepSegment(ctx, pair[1], *kept) : mkrReadScanSegment(ctx, pair[1]));
    }
  }
}

Status mkrTakeScanHeaders(CodecContext& ctx, const ScanHeaders& kept) {
  takeDefinedTables(ctx.tables, kept.tables);
  if (kept.setsInterval) ctx.restartInterval = kept.restartInterval;
  for (const ScanHeaders::Header& header : std::span(kept.headers).first(kept.headerCount)) {
    const Bytes body = std::span(header.body).first(header.size);
    TRY(header.code == MKR_SOS ? mkrReadSos(ctx, body) : mkrReadRepeatedSof(ctx, body));
  }
  return STATUS_CONTINUE;
}

}  // namespace zokap
