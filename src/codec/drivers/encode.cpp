/*
 * Drives the entropy coding of an image, strip or tile through the Encoder that the context owns.
 * Set-up picks the scan script and prepares one of three paths: lossless rows, sequential blocks
 * coded as soon as they are transformed, or a coefficient store that progressive scans read again
 * and again. A progressive scan takes two runs, one that counts symbols and one that writes them,
 * and each run goes from cdcStartBitWriter through cdcEncodeRow to cdcFinishRun. All paths cut
 * their units into restart intervals in encodeUnits, whose position in the interval outlasts the
 * row.
 */
#include "codec/drivers/encode.h"

#include <algorithm>
#include <array>

#include "codec/blocks/block_encoder.h"
#include "codec/context.h"
#include "codec/drivers/coefficient_store.h"
#include "codec/drivers/lossless_rows.h"
#include "codec/entropy/scan_encoder.h"
#include "codec/markers/markers.h"

namespace zokap {

// A scan has tables for luminance, for chrominance, or for both in this order.
using ScanStats = std::array<HuffmanStats, 2>;

struct Encoder {
  std::span<const ScanDescriptor> scanScript;  // Of a progressive image.
  ScanEncoding scan;
  InstalledCodes dcCodes;
  InstalledCodes acCodes;
  ScanStats dcStats;
  ScanStats acStats;
  int restartSpan = 0;   // Units left in the restart interval.
  int restartIndex = 0;  // The number of the next marker.

  BlockEncoder pixels;
  HeapArray<CoefficientBlock> runBlocks;  // Sequential data passes through these.
  std::array<NonZeroMask, MAX_RUN_BLOCKS> runMasks;

  CoefficientStore store;
  int mcuRow = 0;  // The next one of the progressive scan.

  HeapArray<uint16_t> losslessRow;
};

namespace {

constexpr int DEFAULT_GREY_PASSES = 5;
constexpr int RESTART_MARKERS = MKR_RST7 - MKR_RST0 + 1;

// A negative `asked` selects the default, which is MAX_PASSES for colour and 5 for grey. Other
// numbers are brought into range, so 0 becomes 1.
int passesToWrite(int asked, bool color) {
  if (asked < 0) return color ? MAX_PASSES : DEFAULT_GREY_PASSES;
  return std::clamp(asked, 1, MAX_PASSES);
}

// The number of passes is settled first, as the script depends on it. The header is a copy of the
// script's first entry, so the lossless changes below leave the script itself alone.
void chooseScans(CodecContext& ctx, Encoder& encoder) {
  const bool color = ctx.format.blocks.sampling.componentCount > 1;
  Coder& coder = ctx.coder;
  coder.countingRun = ctx.has(CCF_PROGRESSIVE);
  coder.passes = coder.countingRun ? passesToWrite(coder.passes, color) : 1;
  coder.passesWritten = 0;
  encoder.scanScript = cdcScanScript(color, coder.passes);

  ScanDescriptor& first = encoder.scan.header = encoder.scanScript.front();
  if (ctx.has(CCF_PROGRESSIVE) && first.usesAcTables()) ctx.flags |= CCF_MULTI_SCAN;
  if (ctx.has(CCF_LOSSLESS)) {
    first.ss = PREDICT_FROM_LEFT;
    first.se = 0;
  }
}

Status setupLossless(const CodecContext& ctx, Encoder& encoder) {
  const int components = losslessComponents(ctx.format.blocks.pixelCode);
  // A pixel code that lossless data cannot have gives 0 components here, and so fails to match a
  // scan that has any.
  if (components != encoder.scan.header.componentCount) return ERR_BAD_FORMAT;
  encoder.losslessRow = HeapArray<uint16_t>::zeroed(CheckedSize(ctx.strips.tileWidth) * components);
  return encoder.losslessRow ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

Status setupTransform(const CodecContext& ctx, Encoder& encoder) {
  TRY(encoder.pixels.start(ctx.format.blocks));
  for (int c = 0; c < ctx.format.blocks.sampling.componentCount; ++c) {
    if (!ctx.tables.quantTable[c]) return ERR_BAD_QUANT_TABLE;
    encoder.pixels.setQuantTable(c, ctx.tables.quantTable[c]->values);
  }
  // The store needs no defined contents, because the first counting run fills each row of it
  // before coding from that row.
  if (ctx.has(CCF_PROGRESSIVE)) return encoder.store.cdcAllocCoefficients(ctx, CoefficientStore::Contents::Any);
  encoder.runBlocks = HeapArray<CoefficientBlock>::uninitialised(MAX_RUN_BLOCKS);
  return encoder.runBlocks ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

// Which of the scan's tables, and so which statistics, a position has.
int tableAt(const ScanDescriptor& scan, int position) { return position > 0 && scan.components[0] == 0 ? 1 : 0; }

// Clears the counts and points each component at the statistics of its table. In a scan of
// components 0, 1 and 2, position 0 gets table 0 and the others share table 1; in a scan that
// begins with component 1, all positions share table 0.
void hufResetStats(Encoder& encoder) {
  encoder.dcStats = {};
  encoder.acStats = {};
  for (int position = 0; position < encoder.scan.header.componentCount; ++position) {
    const int table = tableAt(encoder.scan.header, position);
    encoder.scan.components[position] = {{.stats = &encoder.dcStats[table]}, {.stats = &encoder.acStats[table]}};
  }
}

Status buildOptimalTables(const ScanDescriptor& scan, const ScanStats& stats, std::span<HuffmanTable> records,
                          TableRefs<HuffmanTable>& references) {
  for (int position = 0; position < scan.componentCount; ++position) {
    const int table = tableAt(scan, position);
    // Positions that share a table come after the one whose number equals the table's, so each
    // table is built once, and later positions only refer to it. With tables 0, 1, 1, positions 0
    // and 1 build and position 2 reuses record 1.
    if (table == position) TRY(hufBuildOptimalTable(stats[table], records[table]));
    references[position] = &records[table];
  }
  return STATUS_CONTINUE;
}

Status hufBuildOptimalTables(const Encoder& encoder, TableSet& tables) {
  const ScanDescriptor& scan = encoder.scan.header;
  if (scan.usesDcTables()) TRY(buildOptimalTables(scan, encoder.dcStats, tables.dcRecords, tables.dcTable));
  if (scan.usesAcTables()) TRY(buildOptimalTables(scan, encoder.acStats, tables.acRecords, tables.acTable));
  return STATUS_CONTINUE;
}

Status installCodes(const CodecContext& ctx, Encoder& encoder) {
  const ScanDescriptor& scan = encoder.scan.header;
  // Lossless differences are coded with the DC tables, although `ss` holds a predictor's number
  // there and not a first coefficient.
  if (scan.usesDcTables() || ctx.has(CCF_LOSSLESS)) {
    TRY(encoder.dcCodes.hufInstallTables(ctx.tables.dcTable, scan.componentCount, Alphabet::Difference));
  }
  if (scan.usesAcTables()) {
    TRY(encoder.acCodes.hufInstallTables(ctx.tables.acTable, scan.componentCount, Alphabet::ProgressiveAc));
  }
  for (int position = 0; position < scan.componentCount; ++position) {
    encoder.scan.components[position] = {{.codes = encoder.dcCodes[position]}, {.codes = encoder.acCodes[position]}};
  }
  return STATUS_CONTINUE;
}

void beginInterval(const CodecContext& ctx, Encoder& encoder) {
  // Lossless prediction starts from half the sample range: 255 / 2 + 1 = 128 for 8 bits, 4095 / 2
  // + 1 = 2048 for 12. DC prediction starts from 0.
  const int initial = ctx.has(CCF_LOSSLESS) ? losslessSampleMask(ctx.format.blocks.pixelCode) / 2 + 1 : 0;
  for (ScanEncoding::Component& component : encoder.scan.components) component.predictor = initial;
  encoder.restartSpan = static_cast<int>(ctx.restartInterval);
}

// The pending end-of-band run must go out before the marker, as it may not reach into the next
// interval. A counting run makes the same flush and reset, so that its statistics match what the
// coding run emits, but it writes no marker and leaves the marker number at 0.
Status writeRestart(const CodecContext& ctx, Encoder& encoder) {
  hufFlushEobRun(encoder.scan);
  beginInterval(ctx, encoder);
  if (encoder.scan.counting) return STATUS_CONTINUE;
  return encoder.scan.writer.entWriteMarker(MKR_RST0 + encoder.restartIndex++ % RESTART_MARKERS);
}

// Passes `count` units to `encode`, range by range, and writes a restart marker behind each interval.
template <class Encode>
Status encodeUnits(const CodecContext& ctx, int count, Encode encode) {
  Encoder& encoder = *ctx.coder.encoder;
  const bool restarts = ctx.restartInterval > 0;
  for (UnitRange units{0, 0}; units.end < count; units.first = units.end) {
    // `restartSpan` holds what earlier calls left of the interval. With an interval of 10 and rows
    // of 16 units, the first row is split into 0-10 and 10-16, which leaves 4, so the next row
    // begins with the range 0-4.
    units.end = restarts ? std::min(count, units.first + encoder.restartSpan) : count;
    encode(units);
    if (restarts && (encoder.restartSpan -= units.end - units.first) == 0) TRY(writeRestart(ctx, encoder));
  }
  return STATUS_CONTINUE;
}

Status encodeLine(const CodecContext& ctx, const UnitLine& line, int count) {
  return encodeUnits(ctx, count, [&](UnitRange units) { hufEncodeUnits(ctx.coder.encoder->scan, line, units); });
}

Status cdcEncodeMcuRows(const CodecContext& ctx, InputRows input) {
  Encoder& encoder = *ctx.coder.encoder;
  const Sampling& sampling = ctx.format.blocks.sampling;
  const int mcuWidth = ctx.format.unitWidth;
  // Blocks and masks are reused by each run of MCUs, so a run has to be coded before the next one
  // is transformed. `input` is a copy, whose first column can move along with the runs.
  const int mcusPerRun = sampling.mcusPerRun();
  McuRun run = interleavedRun(sampling, mcusPerRun, encoder.runBlocks.data(), encoder.runMasks.data());
  const UnitLine line(run, sampling, encoder.scan.header);

  for (int mcusLeft = ctx.strips.chunkWidth / mcuWidth; mcusLeft > 0; mcusLeft -= mcusPerRun) {
    run.mcuCount = std::min(mcusLeft, mcusPerRun);
    encoder.pixels.encode(input, run);
    TRY(encodeLine(ctx, line, run.mcuCount));
    input.firstColumn += run.mcuCount * mcuWidth;
  }
  return STATUS_CONTINUE;
}

Status cdcEncodeProgressive(const CodecContext& ctx, const InputRows& input) {
  Encoder& encoder = *ctx.coder.encoder;
  const int row = encoder.mcuRow++;
  // Later runs take their coefficients from the store and ignore `input`, but `mcuRow` still
  // advances, so they must be given the same number of rows.
  if (ctx.coder.countingRun && ctx.coder.passesWritten == 0) encoder.pixels.encode(input, encoder.store.mcuRow(row));
  return encoder.store.forEachLine(encoder.scan.header, row,
                                   [&](const UnitLine& line) { return encodeLine(ctx, line, line.unitCount()); });
}

// A row's first pixel is predicted from the one above it, unless the row also begins a restart interval. An interval
// that ends inside a row leaves the prediction as it is: the pixel behind its marker is predicted from the left.
Status cdcEncodeLossless(const CodecContext& ctx, const InputRows& input) {
  Encoder& encoder = *ctx.coder.encoder;
  const PixelCode code = ctx.format.blocks.pixelCode;
  uint16_t* row = encoder.losslessRow.data();
  const int components = encoder.scan.header.componentCount;
  const auto predictFrom = [&](const uint16_t* samples) {
    for (int c = 0; c < components; ++c) encoder.scan.components[c].predictor = samples[c];
  };
  // Without an input row the buffer keeps the samples of the row before, which are then coded
  // again. Samples right of the input's columns likewise keep their old values.
  if (input.rowCount > 0) smpLoadLosslessRow(row, input.start(0, code), input.columns(), code);
  return encodeUnits(ctx, ctx.strips.tileWidth, [&](UnitRange pixels) {
    // Overrides whatever the predictors hold, including the reset that a restart inside the row
    // has just made.
    if (pixels.first > 0) predictFrom(row + (pixels.first - 1) * components);
    hufEncodeLosslessRun(encoder.scan, row, pixels);
    // Sets up the first pixel of the next row, to be predicted from the one above it. If an
    // interval ends with this row, writeRestart runs after this and puts the initial value in its
    // place.
    predictFrom(row);
  });
}

}  // namespace

void Coder::Release::operator()(Encoder* state) const { HeapDelete()(state); }

Status cdcSetupEncoderTables(CodecContext& ctx) {
  ctx.coder.encoder.reset(heapNew<Encoder>().release());
  if (!ctx.coder.encoder) return ERR_NO_MEMORY;
  Encoder& encoder = *ctx.coder.encoder;
  // Must come before either set-up, since setupLossless compares its components with the chosen
  // scan header.
  chooseScans(ctx, encoder);
  return ctx.has(CCF_LOSSLESS) ? setupLossless(ctx, encoder) : setupTransform(ctx, encoder);
}

const ScanDescriptor& cdcCurrentScan(const CodecContext& ctx) { return ctx.coder.encoder->scan.header; }

Status cdcStartBitWriter(CodecContext& ctx) {
  Encoder& encoder = *ctx.coder.encoder;
  // Decides whether the components get statistics or codes below, and whether writeRestart emits
  // markers.
  encoder.scan.counting = ctx.coder.countingRun;
  if (encoder.scan.counting) {
    hufResetStats(encoder);
  } else {
    TRY(installCodes(ctx, encoder));
  }
  encoder.scan.writer.entStartWriter(ctx.output);
  encoder.mcuRow = 0;
  encoder.restartIndex = 0;
  // Has to follow the assignments above, which replace whole components and with them their
  // predictors.
  beginInterval(ctx, encoder);
  return STATUS_CONTINUE;
}

Status cdcEncodeRow(CodecContext& ctx, const InputRows& input) {
  if (ctx.has(CCF_LOSSLESS)) {
    TRY(cdcEncodeLossless(ctx, input));
  } else {
    TRY(ctx.has(CCF_PROGRESSIVE) ? cdcEncodeProgressive(ctx, input) : cdcEncodeMcuRows(ctx, input));
  }
  return ctx.coder.encoder->scan.writer.drain();
}

Status cdcFinishRun(CodecContext& ctx) {
  Coder& coder = ctx.coder;
  Encoder& encoder = *coder.encoder;
  // The last end-of-band run belongs to the statistics or the data of this scan, so it goes before
  // the tables are built or the header changes.
  hufFlushEobRun(encoder.scan);
  // A counting run ends here with the scan unchanged, so the next run codes the same one. Two
  // passes thus take four runs: count, code, count, code. After the last, `countingRun` stays
  // false and `passesWritten` equals `passes`.
  if (std::exchange(coder.countingRun, false)) return hufBuildOptimalTables(encoder, ctx.tables);
  if (++coder.passesWritten < coder.passes) {
    encoder.scan.header = encoder.scanScript[coder.passesWritten];
    coder.countingRun = true;
  }
  return entFlushWriter(ctx);
}

Status entFlushWriter(CodecContext& ctx) { return ctx.coder.encoder->scan.writer.entFlushWriter(); }

}  // namespace zokap
