// What the decode drivers share among themselves: their state, and the walk through a scan's restart intervals.
#pragma once

#include <algorithm>
#include <array>

#include "codec/blocks/block_decoder.h"
#include "codec/context.h"
#include "codec/drivers/coefficient_store.h"
#include "codec/entropy/scan_decoding.h"
#include "codec/entropy/sequential_decoder.h"
#include "codec/tables/derived_tables.h"

namespace zokap {

struct RestartInterval {
  int restartSpan = 0;       // Units in an interval; 0 when the scan is one interval.
  int restartIndex = 0;      // Those of them that are done.
  bool fresh = true;         // No unit has been decoded since the scan began or a restart marker was read.
  int ending = 0;            // The number of the restart marker that ends the interval.
  int missing = 0;           // Intervals, from this one on, whose data has been lost: their units are skipped.
  bool markersSeen = false;  // The scan has restart markers, so each interval should end in one.
  bool guessed = false;      // The interval stands where a lost marker, or one whose number ran ahead, has put it.
};

// How many of the scans read so far each coefficient (DC is 0) of each component has been in.
class ScanTally {
 public:
  // Counts the scan in, unless it interleaves AC coefficients alone or would put a coefficient in more scans than a
  // valid progression does.
  bool admit(const ScanDescriptor& scan);

 private:
  std::array<std::array<uint8_t, BLOCK_SIZE>, MAX_COMPONENTS> scans_{};
};

struct Decoder {
  uint32_t process = 0;  // CCF_PROGRESSIVE, CCF_LOSSLESS or neither, as at the set-up.

  ScanDecoding scan;
  InstalledLookups dcLookups;
  InstalledLookups acLookups;
  bool onesArePadding = false;  // No unit of this scan can consist of 1-bits only.
  RestartInterval interval;

  BlockDecoder pixels;
  SequentialDecoder sequential;

  CoefficientStore store;
  int mcuRow = 0;                                   // The next one of the progressive scan.
  std::array<bool, MAX_COMPONENTS> quantLatched{};  // The component has been in a progressive scan.
  ScanTally tally;
  bool scanPassed = false;  // The current progressive scan is one that no valid file has, and its data is dropped.

  HeapArray<uint16_t> currentRow;  // Of lossless samples.
  HeapArray<uint16_t> aboveRow;
};

// Reads markers until more coded data follows one, or else sets `earlyEnd`. In a scan, a restart marker waits for the
// end of its interval, and the header of the next progressive scan sets `newScan` and waits to be read.
Status mkrReadInScan(CodecContext& ctx);

// Begins a restart interval at the input's position.
void cdcBeginInterval(CodecContext& ctx);

// Begins the first interval of a scan, with the restart interval in force.
void cdcBeginScanIntervals(CodecContext& ctx);

// Reads the markers that are due before the next unit. Afterwards the data can only have run out in a damaged
// interval, or with `earlyEnd` or `newScan` set, or the units belong to an interval whose data is lost.
Status cdcHandleRestart(CodecContext& ctx);

// Whether the bits before the next marker can hold no further unit.
bool cdcHasRunOut(Decoder& decoder);

// Leaves the units that the data does not reach as they are.
struct LeaveUnits {
  void operator()(UnitRange /*units*/) const {}
};

// Walks over `count` units. `decode` takes a range of units and answers the first that it left. What the data lacks is
// handed to `skip`, so that the units that follow keep their places: the rest of a damaged interval, the intervals that
// its marker's number says are lost, and all the units after an early end.
template <class Decode, class Skip = LeaveUnits>
Status cdcDecodeUnits(CodecContext& ctx, int count, Decode decode, Skip skip = {}) {
  Decoder& decoder = *ctx.coder.decoder;
  RestartInterval& interval = decoder.interval;
  int reached = 0;
  while (reached < count) {
    TRY(cdcHandleRestart(ctx));
    if (ctx.coder.earlyEnd || ctx.coder.newScan) break;
    const bool restarts = interval.restartSpan > 0;
    int end = restarts ? std::min(count, reached + interval.restartSpan - interval.restartIndex) : count;
    if (interval.missing == 0 && !cdcHasRunOut(decoder)) {
      end = decode(UnitRange{reached, end});
      interval.fresh = false;
      ctx.coder.cost.decoded += end - reached;
    } else {
      skip(UnitRange{reached, end});
    }
    // Bits that begin no code are decoded on, as bits that begin a wrong one are, so that the damage stays near where
    // it is: the next restart marker, the next scan of a progressive image or the end of a TIFF tile bounds it, and a
    // sequential scan in one piece finds its way back as the codes fall into step again.
    TRY(decoder.scan.reader.decodeOnStatus());
    if (restarts) interval.restartIndex += end - reached;
    reached = end;
  }
  if (reached < count) skip(UnitRange{reached, count});
  return STATUS_CONTINUE;
}

// ERR_INVALID_FILE unless the lossless decoder can represent the frame and the scan.
Status cdcCheckLosslessScan(const CodecContext& ctx);

// The lossless counterparts of the steps in decode.cpp.
Status cdcSetupLosslessDecoder(CodecContext& ctx);
Status cdcDecodeLossless(CodecContext& ctx, const OutputRows& output);

}  // namespace zokap
