/*
 * Turns segment bodies into the frame, scan and table state of the context. The longer parsers
 * read through a ByteReader without testing each read, and ask overran() before they store a
 * result. SOF and SOS are parsed into local copies that replace the context's own only once the
 * checks have passed, while DHT and DQT store each table as soon as it is complete. An SOF has to
 * come before the SOS, which looks its components up in that frame and then points them at the
 * table records their selectors name.
 */
#include "codec/markers/segments.h"

#include <algorithm>

#include "codec/markers/markers.h"
#include "runtime/byte_reader.h"

namespace zokap {
namespace {

// Six bytes of fixed fields and three for each of four components: 6 + 4 * 3 = 18.
constexpr size_t MAX_SOF_BODY = 18;
// The count, two bytes for each of four components and three for the band: 1 + 4 * 2 + 3 = 12.
constexpr size_t MAX_SOS_BODY = 12;
constexpr size_t MAX_DHT_BODY = 497;
// Four tables of 16-bit values, each behind its leading byte: 4 * (1 + 64 * 2) = 516.
constexpr size_t MAX_DQT_BODY = 516;
constexpr uint8_t LAST_COEFFICIENT = 63;

struct Nibbles {
  uint8_t high;
  uint8_t low;
};

Nibbles readNibbles(ByteReader& segment) {
  const uint8_t byte = segment.u8();
  return {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 0xF)};
}

// ---- SOF, T.81 B.2.2

struct Sof {
  FrameHeader frame;
  int32_t width = 0;
  int32_t height = 0;
};

// Samples can only be repeated a whole number of times.
bool isValid(const Sampling& sampling) {
  // Factors of 2 and 1 pass, as 2 % 1 is 0, but 3 and 2 do not, as 3 % 2 is 1. The tests for zero
  // stand before the divisions that depend on them.
  const int widest = sampling.mcuWidth() / BLOCK_SIDE;
  const int tallest = sampling.mcuHeight() / BLOCK_SIDE;
  return widest <= MAX_SAMPLING_FACTOR && tallest <= MAX_SAMPLING_FACTOR &&
         std::all_of(sampling.factors.begin(), sampling.factors.begin() + sampling.componentCount,
                     [&](SamplingFactors f) { return f.h > 0 && f.v > 0 && widest % f.h == 0 && tallest % f.v == 0; });
}

Status parseSof(const CodecContext& ctx, Bytes body, Sof& sof) {
  ByteReader segment(body);
  FrameHeader& frame = sof.frame;
  frame.declared = true;
  frame.precision = segment.u8();
  sof.height = segment.u16be();
  sof.width = segment.u16be();
  const int count = frame.sampling.componentCount = segment.u8();
  // The count bounds the loop below, which fills arrays by component, so it has to be checked
  // first.
  if (body.size() > MAX_SOF_BODY || (count != 1 && count != 3 && count != 4)) return ERR_INVALID_FILE;
  if (frame.precision != 8 && frame.precision != 12 && frame.precision != 16) return ERR_INVALID_FILE;
  // Without lossless coding, a declared precision of 16 is taken as 8.
  if (frame.precision == 16 && !ctx.has(CCF_LOSSLESS)) frame.precision = 8;

  for (int i = 0; i < count; ++i) {
    frame.componentId[i] = segment.u8();
    const auto [h, v] = readNibbles(segment);
    // The factors of a lone component have no effect (T.81 A.2.2).
    frame.sampling.factors[i] = count == 1 ? SamplingFactors{1, 1} : SamplingFactors{h, v};
    frame.quantSelector[i] = segment.u8();
  }
  if (segment.overran()) return ERR_INVALID_FILE;
  // Cleared selectors pass the range check that follows. For other files that check keeps
  // pointAtSelectedTables inside the records.
  if (isProprietary(ctx.kindOfFile)) frame.quantSelector = {};
  if (std::ranges::max(frame.quantSelector) >= TABLE_SLOTS) return ERR_BAD_QUANT_TABLE;
  return isValid(frame.sampling) ? STATUS_CONTINUE : ERR_BAD_SAMPLING;
}

// Without CCF_TIFF_SOI_SEARCH only the frame takes the size of the SOF, and the image keeps its
// own. With it the SOF sizes the image, and the frame too if there is at most one strip.
void takeSizeInsideTiff(CodecContext& ctx, const Sof& sof) {
  ImageGeometry& image = ctx.image;
  const bool sizesImage = ctx.has(CCF_TIFF_SOI_SEARCH);
  if (!sizesImage || ctx.stripTable.stripCount <= 1) {
    image.frameWidth = sof.width;
    image.frameHeight = sof.height;
  }
  if (!sizesImage) return;
  // Compares with the old image width, so it must run before the next line replaces that.
  if (image.frameWidth == image.imageWidth) image.frameWidth = sof.width;  // Strips stay as wide as the image.
  image.imageWidth = sof.width;
  image.imageHeight = image.fieldHeight = sof.height;
}

void takeSize(CodecContext& ctx, const Sof& sof) {
  if (ctx.has(CCF_TIFF_READ)) return takeSizeInsideTiff(ctx, sof);
  ImageGeometry& image = ctx.image;
  image.imageWidth = sof.width;
  // The SOF may give the height of the whole picture or of one field. With a fieldHeight of 480,
  // an SOF of 480 or of 240 lines gives an imageHeight of 240. fieldHeight is left alone, so the
  // next SOF meets the same bound.
  if (ctx.has(CCF_FIELDS) && image.fieldHeight != 0) {
    image.imageHeight = std::min(sof.height, divideUp(image.fieldHeight, 2));
  } else if (!(ctx.has(CCF_WRITE_EOI) && image.halfHeight)) {  // Else the proprietary header knows better.
    image.imageHeight = image.fieldHeight = sof.height;
  }
}

// Reads ctx.frame, so the new frame must be stored already. CCF_ADOBE survives only with four
// components, or with three and a transform of 0. The ids R, G, B set CCF_RGB even when the Adobe
// transform is not 0.
void takeColorTransform(CodecContext& ctx) {
  const int count = ctx.frame.sampling.componentCount;
  const auto& id = ctx.frame.componentId;
  if (count == 3 && id[0] == 'R' && id[1] == 'G' && id[2] == 'B') ctx.flags |= CCF_RGB;
  if (!ctx.has(CCF_ADOBE) || count == 4) return;
  if (count == 3 && ctx.color.adobeTransform == 0) {
    ctx.flags |= CCF_RGB;
  } else {
    ctx.flags &= ~CCF_ADOBE;
  }
}

// ---- SOS, T.81 B.2.3

// The index of the component, or a number outside the frame.
int findComponent(const FrameHeader& frame, uint8_t id) {
  const auto* const first = frame.componentId.data();
  const int index = static_cast<int>(std::find(first, first + frame.sampling.componentCount, id) - first);
  // In a frame without names, ids count from 1: id 3 gives index 2. Id 0 gives the component
  // count, which the caller refuses.
  return index == frame.sampling.componentCount && *first == UNNAMED_COMPONENT && id > 0 ? id - 1 : index;
}

// Does not ask whether the segment overran; parseScanBand does so for both. `frame` is the
// caller's copy, so a refusal halfway does no harm to the context.
Status parseScanComponents(ByteReader& segment, FrameHeader& frame, ScanDescriptor& scan) {
  scan.componentCount = segment.u8();
  if (scan.componentCount == 0 || scan.componentCount > frame.sampling.componentCount) return ERR_INVALID_FILE;
  std::array<bool, MAX_COMPONENTS> named{};
  for (int position = 0; position < scan.componentCount; ++position) {
    const int index = findComponent(frame, segment.u8());
    const auto [dc, ac] = readNibbles(segment);
    // The range test must come first, since `index` may lie outside `named`.
    if (index >= frame.sampling.componentCount || named[index]) return ERR_INVALID_FILE;
    if (dc >= TABLE_SLOTS || ac >= TABLE_SLOTS) return ERR_INVALID_FILE;
    named[index] = true;
    // The scan lists frame indices in its own order, while the selectors are kept by frame index.
    scan.components[position] = static_cast<uint8_t>(index);
    frame.dcSelector[index] = dc;
    frame.acSelector[index] = ac;
  }
  return STATUS_CONTINUE;
}

Status parseScanBand(const CodecContext& ctx, ByteReader& segment, ScanDescriptor& scan) {
  const uint8_t ss = segment.u8();
  const uint8_t se = std::min(segment.u8(), LAST_COEFFICIENT);
  const auto [ah, al] = readNibbles(segment);
  if (segment.overran()) return ERR_INVALID_FILE;

  const bool lossless = ctx.has(CCF_LOSSLESS);
  // CCF_MULTI_SCAN marks sequential data that only borrows the progressive path, so its later
  // scans come through here as well.
  if (!lossless && (!ctx.has(CCF_PROGRESSIVE) || ctx.has(CCF_MULTI_SCAN))) {
    scan.se = LAST_COEFFICIENT;  // Some writers leave these fields zero in a sequential scan.
    return STATUS_CONTINUE;
  }
  scan.ss = lossless && ctx.has(CCF_NITF) ? 1 : ss;
  scan.se = se;
  scan.ah = ah;
  scan.al = al;
  // In lossless coding ss selects the predictor and is no start of a band, so ss 1 with se 0 is
  // valid there.
  return lossless || ss <= se ? STATUS_CONTINUE : ERR_INVALID_FILE;
}

// Covers the whole frame: components outside this scan keep the selectors they had. The pointers
// lead to the records themselves, so a table stored later in the same slot is seen without another
// call.
void pointAtSelectedTables(CodecContext& ctx) {
  TableSet& tables = ctx.tables;
  for (int i = 0; i < ctx.frame.sampling.componentCount; ++i) {
    // A proprietary header implies the quantisation, whatever the SOF says.
    if (!isProprietary(ctx.kindOfFile)) tables.quantTable[i] = &tables.quantRecords[ctx.frame.quantSelector[i]];
    tables.dcTable[i] = &tables.dcRecords[ctx.frame.dcSelector[i]];
    tables.acTable[i] = &tables.acRecords[ctx.frame.acSelector[i]];
  }
}

// ---- DHT, T.81 B.2.4.2

Status readHuffmanTable(CodecContext& ctx, TableSet& tables, ByteReader& segment) {
  const auto [tableClass, slot] = readNibbles(segment);
  HuffmanTable table{.defined = true};
  std::ranges::copy(segment.take(table.counts.size()), table.counts.begin());
  const size_t count = hufSumCounts(table.counts);
  const size_t room = tableClass == 0 ? MAX_DC_SYMBOLS : MAX_AC_SYMBOLS;
  // The count must be checked before that many symbols are copied.
  if (tableClass > 1 || slot >= TABLE_SLOTS || segment.overran() || count > room) return ERR_INVALID_FILE;

  // Some writers declare more than they write. No symbol but the last can be 0xFF, so that is the next marker.
  const Bytes present = segment.rest().first(std::min(count, segment.remaining()));
  const size_t beforeMarker = std::ranges::find(present, MKR_PREFIX) - present.begin();
  // With 12 symbols declared and an 0xFF at index 10, 11 < 12 holds, so the table is cut to 10
  // symbols. At index 11 the 0xFF is the last symbol and stays.
  const bool cut = beforeMarker < present.size() && beforeMarker + 1 < count;
  std::ranges::copy(segment.take(cut ? beforeMarker : count), table.symbols.begin());
  if (segment.overran()) return ERR_INVALID_FILE;
  (tableClass == 0 ? tables.dcRecords : tables.acRecords)[slot] = table;
  // Taking the rest empties the segment, which ends the caller's loop. Stepping back by as many
  // bytes leaves the input at the 0xFF, where the next marker is read.
  return cut ? bufSkip(ctx.input, -std::ssize(segment.take(segment.remaining()))) : STATUS_CONTINUE;
}

}  // namespace

Status mkrReadSof(CodecContext& ctx, Bytes body) {
  Sof sof;
  TRY(parseSof(ctx, body, sof));
  ctx.frame = sof.frame;
  takeSize(ctx, sof);
  takeColorTransform(ctx);
  ctx.display.codedInFull = {};
  return STATUS_CONTINUE;
}

Status mkrReadRepeatedSof(CodecContext& ctx, Bytes body) {
  Sof sof;
  const Status status = parseSof(ctx, body, sof);
  // This status is passed on as it is; other failures, bad sampling included, become
  // ERR_INVALID_FILE.
  if (status == ERR_BAD_QUANT_TABLE) return status;
  if (status != STATUS_CONTINUE || sof.frame.precision != ctx.frame.precision) return ERR_INVALID_FILE;
  if (sof.frame.sampling != ctx.frame.sampling) return ERR_INVALID_FILE;
  // The Huffman selectors start afresh with the new frame, and the table pointers stay as they
  // were until the next SOS sets both.
  ctx.frame = sof.frame;
  return STATUS_CONTINUE;
}

Status mkrReadSos(CodecContext& ctx, Bytes body) {
  if (body.size() > MAX_SOS_BODY || !ctx.frame.declared) return ERR_INVALID_FILE;
  ByteReader segment(body);
  FrameHeader frame = ctx.frame;
  ScanDescriptor scan;
  TRY(parseScanComponents(segment, frame, scan));
  TRY(parseScanBand(ctx, segment, scan));
  // Three components in three scans: the first SOS sets both flags while the decoder is idle, and
  // the later ones skip this block because CCF_PROGRESSIVE is set.
  if (scan.componentCount < frame.sampling.componentCount && !ctx.has(CCF_PROGRESSIVE)) {
    // Several scans need the coefficient store, which only the start of the decoding can provide.
    if (ctx.codingState != CodingState::Idle) return ERR_INVALID_FILE;
    ctx.flags |= CCF_PROGRESSIVE | CCF_MULTI_SCAN;
  }
  ctx.frame = frame;
  ctx.scan = scan;
  // Follows the selectors in ctx.frame, so the frame must be stored first.
  pointAtSelectedTables(ctx);
  if (ctx.has(CCF_PROGRESSIVE) && !ctx.has(CCF_LOSSLESS)) {
    ctx.display.noteScan(scan, frame.sampling.componentCount, ctx.has(CCF_MULTI_SCAN));
  }
  return STATUS_CONTINUE;
}

Status mkrReadDht(CodecContext& ctx, Bytes body, TableSet& tables) {
  if (body.size() > MAX_DHT_BODY) return ERR_INVALID_FILE;
  // One segment may hold several tables. Those read before a bad one stay stored.
  for (ByteReader segment(body); !segment.empty();) TRY(readHuffmanTable(ctx, tables, segment));
  return STATUS_CONTINUE;
}

// T.81 B.2.4.1
Status mkrReadDqt(TableSet& tables, Bytes body) {
  if (body.size() > MAX_DQT_BODY) return ERR_BAD_QUANT_TABLE;
  for (ByteReader segment(body); !segment.empty();) {
    const auto [wide, slot] = readNibbles(segment);
    if (slot >= TABLE_SLOTS) return ERR_BAD_QUANT_TABLE;
    QuantTable table{.defined = true};
    for (uint16_t& value : table.values) value = wide != 0 ? segment.u16be() : segment.u8();
    // A table that ends early is dropped here, before it can replace the record in its slot.
    if (segment.overran()) return ERR_INVALID_FILE;
    tables.quantRecords[slot] = table;
  }
  return STATUS_CONTINUE;
}

// T.81 B.2.4.4. An interval of 0 switches restarts off.
Status mkrReadDri(CodecContext& ctx, Bytes body) {
  ByteReader segment(body);
  if (!segment.has(2)) return ERR_INVALID_FILE;
  ctx.restartInterval = segment.u16be();
  return STATUS_CONTINUE;
}

// T.81 B.2.5
Status mkrReadDnl(ImageGeometry& image, Bytes body) {
  ByteReader segment(body);
  if (!segment.has(2)) return ERR_INVALID_FILE;
  image.imageHeight = image.fieldHeight = segment.u16be();
  return STATUS_CONTINUE;
}

void mkrAssumeSingleScan(CodecContext& ctx) {
  const auto count = static_cast<uint8_t>(ctx.frame.sampling.componentCount);
  ctx.scan = {.components = {0, 1, 2, 3}, .componentCount = count, .se = LAST_COEFFICIENT};
  ctx.frame.declared = true;
  // Without names, findComponent takes the ids of a later SOS as numbers from 1.
  ctx.frame.componentId.fill(UNNAMED_COMPONENT);
}

}  // namespace zokap
