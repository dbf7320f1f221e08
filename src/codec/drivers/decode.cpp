/*
 * Drives decoding from scan header to output rows. Set-up builds the Decoder for one process; each
 * scan header then installs tables and resets the row counter before any data is read. Sequential
 * MCUs go through a short run buffer straight to the pixel stage, whereas progressive scans gather
 * in the coefficient store, from which rows are made when a pass is displayed. The lossless
 * process branches off to its own functions. Progress is shared through `ctx.coder.cost` and
 * `decoder.mcuRow`.
 */
#include "codec/drivers/decode.h"

#include <algorithm>
#include <span>

#include "codec/drivers/decoder.h"
#include "codec/entropy/progressive_decoder.h"

namespace zokap {
namespace {

constexpr uint32_t PROCESS_FLAGS = CCF_PROGRESSIVE | CCF_LOSSLESS;
constexpr uint32_t SEQUENTIAL = 0;

// A component of a progressive image keeps the table that was in force at its first scan (T.81 B.2.4.1).
Status installQuantTables(const CodecContext& ctx, Decoder& decoder) {
  for (int position = 0; position < ctx.scan.componentCount; ++position) {
    const int c = ctx.scan.components[position];
    // A latched component skips even the check for a defined table, so later changes to the tables
    // do not touch it. In the sequential process nothing is latched and each scan loads its tables
    // afresh.
    if (decoder.quantLatched[c]) continue;
    const QuantTable* table = ctx.tables.quantTable[c];
    if (!table || !table->defined) return ERR_BAD_QUANT_TABLE;
    decoder.pixels.setQuantTable(c, table->values);
    decoder.quantLatched[c] = decoder.process == CCF_PROGRESSIVE;
  }
  return STATUS_CONTINUE;
}

// The context files tables by component, but the lookups are indexed by position in the scan: a
// scan of component 2 alone finds its table at position 0.
TableRefs<HuffmanTable> byPosition(const TableRefs<HuffmanTable>& byComponent, const ScanDescriptor& scan) {
  TableRefs<HuffmanTable> tables{};
  for (int position = 0; position < scan.componentCount; ++position) {
    tables[position] = byComponent[scan.components[position]];
  }
  return tables;
}

Status installHuffmanTables(const CodecContext& ctx, Decoder& decoder) {
  const ScanDescriptor& scan = ctx.scan;
  const bool lossless = decoder.process == CCF_LOSSLESS;
  const bool usesDc = lossless || scan.usesDcTables();
  const bool usesAc = !lossless && scan.usesAcTables();
  const Alphabet alphabet = decoder.process == CCF_PROGRESSIVE ? Alphabet::ProgressiveAc : Alphabet::SequentialAc;
  const TableRefs<HuffmanTable> dc = byPosition(ctx.tables.dcTable, scan);
  const TableRefs<HuffmanTable> ac = byPosition(ctx.tables.acTable, scan);

  if (usesDc) TRY(decoder.dcLookups.hufInstallTables(dc, scan.componentCount, Alphabet::Difference));
  if (usesAc) TRY(decoder.acLookups.hufInstallTables(ac, scan.componentCount, alphabet));
  for (int position = 0; position < scan.componentCount; ++position) {
    decoder.scan.components[position] = {decoder.dcLookups[position], decoder.acLookups[position]};
  }
  // The table at the first position decides, DC before AC. A scan from ss = 0 without DC tables
  // gets false, and its AC entry is not dereferenced.
  decoder.onesArePadding = usesDc ? !hufIsFull(*dc[0]) : scan.ss > 0 && !hufIsFull(*ac[0]);
  return STATUS_CONTINUE;
}

// A scan header among the data must not ask for another process than the one that the buffers were made for.
Status checkScan(const CodecContext& ctx, const Decoder& decoder) {
  const ScanDescriptor& scan = ctx.scan;
  if ((ctx.flags & PROCESS_FLAGS) != decoder.process) return ERR_INVALID_FILE;
  if (ctx.has(CCF_LOSSLESS)) return cdcCheckLosslessScan(ctx);
  // A sequential scan must hold all components of the frame, since its MCUs go straight to the
  // pixels. For a progressive one, ss <= se also gives ScanTally::admit() a band of at least one
  // coefficient, which its maximum needs.
  const bool sound =
      ctx.has(CCF_PROGRESSIVE) ? scan.ss <= scan.se : scan.componentCount == ctx.frame.sampling.componentCount;
  return sound ? STATUS_CONTINUE : ERR_INVALID_FILE;
}

Status startSequentialScan(const CodecContext& ctx, Decoder& decoder) {
  // Both changes are taken before the test, because || would skip the second call when the first
  // returns true.
  const bool newDc = decoder.dcLookups.takeChange();
  const bool newAc = decoder.acLookups.takeChange();
  if (newDc || newAc) TRY(decoder.sequential.buildLookups(decoder.scan));
  decoder.sequential.arrange(decoder.scan, ctx.format.blocks.sampling);
  return STATUS_CONTINUE;
}

// MCUs right of the wanted ones are only read through, so that the rows below find their data, and cost nothing where
// the data does not reach them.
Status cdcDecodeMcuRows(CodecContext& ctx, OutputRows output) {
  Decoder& decoder = *ctx.coder.decoder;
  DecodingCost& cost = ctx.coder.cost;
  const int mcuWidth = ctx.format.unitWidth;
  const int mcusPerRun = ctx.format.blocks.sampling.mcusPerRun();
  int mcusLeft = ctx.strips.chunkWidth / mcuWidth;
  // Whole runs are subtracted, so mcusLeft may end below 0: 10 MCUs in runs of 4 are decoded as 4,
  // 4 and 2 and leave -2. Hence the std::max below.
  for (; mcusLeft > 0 && output.rowCount > 0 && output.columns() > 0; mcusLeft -= mcusPerRun) {
    const int count = std::min(mcusLeft, mcusPerRun);
    const uint64_t decoded = cost.decoded;
    decoder.sequential.beginRun(count);
    TRY(cdcDecodeUnits(ctx, count, [&](UnitRange mcus) { return decoder.sequential.decode(decoder.scan, mcus); }));
    decoder.pixels.decode(decoder.sequential.run(count), output);
    // The rise of `decoded` during the run is what the data supplied; the rest of the run counts
    // as filled.
    cost.filled += count - (cost.decoded - decoded);
    output.firstColumn += count * mcuWidth;
  }
  return cdcDecodeUnits(ctx, std::max(mcusLeft, 0), [&](UnitRange mcus) {
    // Each batch reuses the run buffer from its start, so decoding counts from 0 and the result is
    // moved back by mcus.first. Nothing is passed to the pixel stage.
    const int count = std::min(mcus.end - mcus.first, mcusPerRun);
    decoder.sequential.beginRun(count);
    return mcus.first + decoder.sequential.decode(decoder.scan, UnitRange{0, count});
  });
}

// Decodes a line of the store, and right of it the units of the frame that lie outside the picture. A scan of AC
// coefficients alone keeps the masks of those blocks; the blocks of any other scan each begin with a DC difference
// or bit, so take data bits, and they go to a block that nothing shows.
Status decodeStoreLine(CodecContext& ctx, const StoreLine& line) {
  Decoder& decoder = *ctx.coder.decoder;
  ScanDecoding& scan = decoder.scan;
  DecodingCost& cost = ctx.coder.cost;
  const int stored = line.stored.unitCount();
  // The stored units are charged in full at the start, whether or not the data reaches them.
  cost.walked += stored;
  ++cost.lines;
  if (line.unitCount == stored) {
    return cdcDecodeUnits(ctx, stored, [&](UnitRange units) { return hufDecodeProgressive(scan, line.stored, units); });
  }
  const bool masks = scan.header.ss > 0;
  OutsideLine outside;
  if (masks) outside.cursor = decoder.store.outsideLine(scan.header, line.blockLine);
  // The sink refers to this mask and to the scratch block, so both are declared outside the
  // callback and last for the whole line.
  NonZeroMask sinkMask = 0;
  UnitLine sink;
  if (!masks) sink = UnitLine::discarded(ctx.format.blocks.sampling, scan.header, outside.scratch, sinkMask);
  uint64_t passedOver = 0;  // Right of the picture, in runs of empty bands, without data.
  const Status status = cdcDecodeUnits(ctx, line.unitCount, [&](UnitRange units) {
    // A range that crosses the picture's edge is cut there: with 10 stored units, 8 to 14 is
    // decoded only up to 10. No call thus mixes stored and outside units.
    if (units.first < stored)
      return hufDecodeProgressive(scan, line.stored, {units.first, std::min(units.end, stored)});
    if (masks) {
      const uint64_t visited = outside.visited;
      const int end = hufDecodeOutside(scan, outside, units);
      // Units advanced less units visited: going from 20 to 60 with 3 visits passes over 37. These
      // are taken off `decoded` below, as no data was spent on each of them.
      passedOver += end - units.first - (outside.visited - visited);
      return end;
    }
    const int end = hufDecodeProgressive(scan, sink, units);
    cost.walked += end - units.first;
    return end;
  });
  // The costs are settled before the status is examined, so they also hold for a line that failed.
  cost.walked += outside.visited + outside.cursor.passedOver();
  cost.decoded -= passedOver;
  cost.stored = decoder.store.blockCount() + decoder.store.outside().entryCount();
  TRY(status);
  // The callback can return only a position, so a failed allocation is remembered in `outside` and
  // reported here.
  return outside.outOfMemory ? ERR_NO_MEMORY : STATUS_CONTINUE;
}

// Spending the budget exactly is still allowed. The test comes before a row or a group of rows, so
// the work of one call can overshoot it, and the next call fails.
Status checkWalkBudget(const CodecContext& ctx) {
  return ctx.coder.cost.walked > ctx.coder.walkBudget ? ERR_INVALID_FILE : STATUS_CONTINUE;
}

Status cdcDecodeProgressive(CodecContext& ctx, const OutputRows& output) {
  TRY(checkWalkBudget(ctx));
  Decoder& decoder = *ctx.coder.decoder;
  // The counter moves on before decoding, so a row that fails is not taken again.
  const int row = decoder.mcuRow++;
  TRY(decoder.store.forEachScanLine(decoder.scan.header, row, row + 1,
                                    [&](const StoreLine& line) { return decodeStoreLine(ctx, line); }));
  // The row is drawn from the store, so it shows what all scans up to this one have gathered.
  if (ctx.display.displayPasses) cdcOutputCoefficients(ctx, row, output);
  return STATUS_CONTINUE;
}

}  // namespace

// Defined here because deleting needs the complete Decoder type, which coder.h only declares.
void Coder::Release::operator()(Decoder* state) const { HeapDelete()(state); }

bool ScanTally::admit(const ScanDescriptor& scan) {
  // T.81 G.1.1.1.1: a scan of AC coefficients alone has one component.
  if (scan.componentCount > 1 && scan.ss > 0) return false;
  // The counters of one component's band: ss = 1 and se = 5 select five of them.
  const auto band = [&](int position) {
    return std::span(scans_[scan.components[position]]).subspan(scan.ss, scan.se - scan.ss + 1);
  };
  // All components are tested before any is counted, so a refused scan leaves the tally as it was.
  for (int position = 0; position < scan.componentCount; ++position) {
    if (std::ranges::max(band(position)) >= MOST_SCANS_OF_A_COEFFICIENT) return false;
  }
  for (int position = 0; position < scan.componentCount; ++position) {
    for (uint8_t& scans : band(position)) ++scans;
  }
  return true;
}

Status cdcSetupDecoderTables(CodecContext& ctx) {
  // Ownership passes to the context, whose own deleter takes over; a decoder from an earlier
  // set-up is released.
  ctx.coder.decoder.reset(heapNew<Decoder>().release());
  if (!ctx.coder.decoder) return ERR_NO_MEMORY;
  Decoder& decoder = *ctx.coder.decoder;
  // Recorded once, so that checkScan() can compare later headers with the process the buffers were
  // made for.
  decoder.process = ctx.flags & PROCESS_FLAGS;
  if (ctx.has(CCF_LOSSLESS)) return cdcSetupLosslessDecoder(ctx);

  TRY(decoder.pixels.start(ctx.format.blocks));
  if (!ctx.has(CCF_PROGRESSIVE)) return STATUS_CONTINUE;
  TRY(decoder.store.cdcAllocCoefficients(ctx, CoefficientStore::Contents::Zeros));
  ctx.coder.cost.stored = decoder.store.blockCount();
  return STATUS_CONTINUE;
}

// To be called after each scan header and before its data. The header is checked first, since the
// steps after it rely on a valid band and process; the intervals begin last, when tables and
// counters are ready.
Status cdcStartBitReader(CodecContext& ctx) {
  Decoder& decoder = *ctx.coder.decoder;
  TRY(checkScan(ctx, decoder));
  if (!ctx.has(CCF_LOSSLESS)) TRY(installQuantTables(ctx, decoder));
  TRY(installHuffmanTables(ctx, decoder));
  decoder.scan.header = ctx.scan;
  if (decoder.process == SEQUENTIAL) TRY(startSequentialScan(ctx, decoder));
  // Only progressive scans are tallied. A refused one is no error: it is marked as passed and left
  // out of the count of scans.
  decoder.scanPassed = decoder.process == CCF_PROGRESSIVE && !decoder.tally.admit(ctx.scan);
  ctx.coder.cost.scans += decoder.process == CCF_PROGRESSIVE && !decoder.scanPassed ? 1 : 0;
  decoder.mcuRow = 0;
  ctx.coder.newScan = false;
  cdcBeginScanIntervals(ctx);
  return STATUS_CONTINUE;
}

// Decodes without output up to, but not including, row `mcuRows`, which is a position and not a
// count. From row 3, with mcuRows = 8 and 6 rows in the store, it takes rows 3, 4 and 5. A call
// that asks for no new row does nothing.
Status cdcDecodeScan(CodecContext& ctx, int mcuRows) {
  TRY(checkWalkBudget(ctx));
  Decoder& decoder = *ctx.coder.decoder;
  const int first = decoder.mcuRow;
  const int end = std::min(mcuRows, decoder.store.mcuRowCount());
  if (first >= end) return STATUS_CONTINUE;
  decoder.mcuRow = end;
  return decoder.store.forEachScanLine(decoder.scan.header, first, end,
                                       [&](const StoreLine& line) { return decodeStoreLine(ctx, line); });
}

Status cdcDecodeRow(CodecContext& ctx, const OutputRows& output) {
  // The process fixed at set-up decides, not the current flags, which a later header may have
  // changed.
  switch (ctx.coder.decoder->process) {
    case CCF_LOSSLESS:
      return cdcDecodeLossless(ctx, output);
    case CCF_PROGRESSIVE:
      return cdcDecodeProgressive(ctx, output);
    default:
      return cdcDecodeMcuRows(ctx, output);
  }
}

// Reads no entropy-coded data, so a row can be put out again from the store after further scans
// have refined it.
void cdcOutputCoefficients(CodecContext& ctx, int mcuRow, const OutputRows& output) {
  const Decoder& decoder = *ctx.coder.decoder;
  decoder.pixels.decode(decoder.store.mcuRow(mcuRow), output);
}

}  // namespace zokap
