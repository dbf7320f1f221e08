// The rules for the markers inside scan data: when one is due, and what becomes of damaged restart intervals.
#include "codec/drivers/decode.h"
#include "codec/drivers/decoder.h"
#include "codec/markers/markers.h"
#include "codec/markers/reader.h"

namespace zokap {
namespace {

constexpr int RESTART_MARKERS = MKR_RST7 - MKR_RST0 + 1;

// T.81 numbers the restart markers so that the data behind one finds its interval even where markers are lost. A
// number up to this many ahead of the due one says that the intervals between have been lost, and one up to this many
// behind that the marker is stray. Any other number is too far from the due one to tell more than a wrong number
// does, and the marker is taken for the due one.
constexpr int MOST_AWAY = 2;

bool endsImage(int marker) { return marker == MKR_EOI || marker == BitReader::NO_MARKER; }

// A progressive scan ends at a marker that changes what the host is told, which waits until this scan's rows have been
// delivered. Other segments are read where they stand.
bool beginsScanHeader(int marker) { return marker == MKR_SOS || marker == MKR_SOI || isFrameMarker(marker); }

int restartMarker(int number) { return MKR_RST0 + (number + RESTART_MARKERS) % RESTART_MARKERS; }

// How many places a restart marker's number lies ahead of the one due at the end of the interval just done, 0 to 7.
int placesAhead(const RestartInterval& interval, int marker) {
  return (marker - restartMarker(interval.ending - 1) + RESTART_MARKERS) % RESTART_MARKERS;
}

// Within an interval, a marker of another kind is due once the data has run out, also where the data has run out at
// its start: a restart marker waits for the end of the interval, as mkrReadInScan() lets it, so that each marker that
// is due is read. Behind a fresh interval, whatever marker follows at once. At the end of an interval, one that the
// reader has met, as only padding or fill bytes stand before it (T.81 B.1.1.2); or else the restart marker that is
// due, behind bytes that its number shows to be stray.
bool markerIsDue(Decoder& decoder) {
  BitReader& reader = decoder.scan.reader;
  const int bitsValid = reader.bitsValid();
  if (bitsValid >= 8 * BitReader::LOOKAHEAD) return false;

  const RestartInterval& interval = decoder.interval;
  if (interval.restartSpan == 0) return cdcHasRunOut(decoder);
  if (interval.restartIndex > 0) return !isRestartMarker(reader.marker()) && cdcHasRunOut(decoder);
  if (interval.fresh) return cdcHasRunOut(decoder);
  const bool met = bitsValid < 8 || (decoder.onesArePadding && reader.onlyOnesLeft());
  return met || reader.marker() == restartMarker(interval.ending - 1);
}

Status readDueMarkers(CodecContext& ctx) {
  while (!ctx.coder.earlyEnd && !ctx.coder.newScan && markerIsDue(*ctx.coder.decoder)) TRY(mkrReadInScan(ctx));
  return STATUS_CONTINUE;
}

// Whether an interval is over, and the data goes on without the marker that the scan's others show to be due.
bool markerIsMissing(const CodecContext& ctx) {
  const Decoder& decoder = *ctx.coder.decoder;
  const RestartInterval& interval = decoder.interval;
  if (ctx.coder.earlyEnd || ctx.coder.newScan) return false;
  if (interval.restartSpan == 0 || interval.restartIndex > 0 || interval.fresh) return false;
  return interval.markersSeen || isRestartMarker(decoder.scan.reader.marker());
}

// Whether the data left behind an interval may be the next one's, whose marker has been lost. Not when the marker in
// sight is a restart marker that does not end a later interval: the data is then stray, as the rest of an interval
// written twice is, or bytes that a faulty copy has left before the marker.
bool mayFollowLostMarker(Decoder& decoder) {
  BitReader& reader = decoder.scan.reader;
  if (!reader.lookForMarker() || !isRestartMarker(reader.marker())) return true;
  const int ahead = placesAhead(decoder.interval, reader.marker());
  return ahead > 0 && ahead <= MOST_AWAY;
}

// Takes the data for that of the next interval, which begins with the next byte and with the predictors reset.
void passLostMarker(Decoder& decoder) {
  decoder.scan.reader.alignToByte();
  decoder.scan.entResetPredictors();
  decoder.interval.fresh = true;
  decoder.interval.guessed = true;
}

// Answers false for a marker whose number has just passed. It is stray, as those are that a faulty copy leaves inside
// an interval or that come with an interval written twice, and the data behind it is dropped up to the next marker:
// taking that data for the interval that is due would move every later one by a place. A number just ahead means that
// the intervals before the one it gives have been lost. A number further away, as where the intervals of two codings
// of a picture have been spliced, is only wrong, and the data goes where the marker is due.
bool placeInterval(RestartInterval& interval, int marker) {
  interval.markersSeen = true;
  if (interval.restartSpan == 0) return true;
  const int ahead = placesAhead(interval, marker);
  if (ahead >= RESTART_MARKERS - MOST_AWAY) return false;
  interval.missing = ahead <= MOST_AWAY ? ahead : 0;
  interval.guessed = ahead > 0;
  return true;
}

}  // namespace

bool cdcHasRunOut(Decoder& decoder) {
  BitReader& reader = decoder.scan.reader;
  const int bitsValid = reader.bitsValid();
  if (decoder.scan.eobRun > 0) return bitsValid < 0;
  return bitsValid <= 0 || (decoder.onesArePadding && reader.onlyOnesLeft());
}

void cdcBeginInterval(CodecContext& ctx) {
  Decoder& decoder = *ctx.coder.decoder;
  decoder.scan.reader.entStartReader(ctx.input);
  decoder.scan.entResetPredictors();
  decoder.interval.restartIndex = 0;
  decoder.interval.fresh = true;
}

// T.81 B.2.4.4: the interval of a scan is the one in force at its header. A DRI segment among its data, where none
// belongs, waits for the next scan.
void cdcBeginScanIntervals(CodecContext& ctx) {
  ctx.coder.decoder->interval = {.restartSpan = static_cast<int>(ctx.restartInterval)};
  cdcBeginInterval(ctx);
}

Status mkrReadInScan(CodecContext& ctx) {
  Decoder& decoder = *ctx.coder.decoder;
  BitReader& reader = decoder.scan.reader;
  const bool inScan = !ctx.coder.newScan;
  while (true) {
    if (inScan && decoder.process == CCF_PROGRESSIVE && beginsScanHeader(reader.marker())) {
      ctx.coder.newScan = true;
      return STATUS_CONTINUE;
    }
    if (inScan && decoder.interval.restartIndex > 0 && isRestartMarker(reader.marker())) return STATUS_CONTINUE;
    int marker = 0;
    TRY(reader.passMarker(marker));
    if (inScan && isReservedMarker(marker)) {
      // No segment has such a code (T.81 Table B.1), so it is damage, as a stray restart marker is: the data behind it
      // is dropped up to the next marker.
      reader.entStartReader(ctx.input);
      reader.dropToMarker();
      continue;
    }
    if (isRestartMarker(marker)) {
      if (!inScan || placeInterval(decoder.interval, marker)) {
        cdcBeginInterval(ctx);
        return STATUS_CONTINUE;
      }
      reader.entStartReader(ctx.input);
      continue;
    }
    if (endsImage(marker)) break;
    if (marker != MKR_SOI) {
      const Status status = mkrReadScanSegment(ctx, marker);
      if (status == ERR_BUFFER_SHORT) break;
      TRY(status);
    }
    if (marker == MKR_SOS) return cdcStartBitReader(ctx);
    reader.entStartReader(ctx.input);
    // In a scan, the data behind a segment is the scan's own. Between scans it is dropped.
    if (inScan && !cdcHasRunOut(decoder)) return STATUS_CONTINUE;
  }
  ctx.coder.earlyEnd = true;
  return STATUS_CONTINUE;
}

// A lost marker costs nothing when the next one is in its place. Where a marker is missing behind an interval whose
// place is a guess, the data is not what it seems, and what stands before the next marker is dropped.
Status cdcHandleRestart(CodecContext& ctx) {
  Decoder& decoder = *ctx.coder.decoder;
  RestartInterval& interval = decoder.interval;
  if (interval.restartSpan > 0 && interval.restartIndex == interval.restartSpan) {
    interval.restartIndex = 0;
    interval.ending = (interval.ending + 1) % RESTART_MARKERS;
    if (interval.missing > 0) --interval.missing;
  }
  if (interval.missing > 0) return STATUS_CONTINUE;
  TRY(readDueMarkers(ctx));
  if (!markerIsMissing(ctx)) return STATUS_CONTINUE;
  if (!interval.guessed && mayFollowLostMarker(decoder)) {
    passLostMarker(decoder);
    return STATUS_CONTINUE;
  }
  decoder.scan.reader.dropToMarker();
  return readDueMarkers(ctx);
}

// A scan that no valid file has is passed over with its data, as the data between scans is.
Status cdcNextScan(CodecContext& ctx) {
  do {
    ctx.coder.newScan = true;
    while (ctx.coder.newScan && !ctx.coder.earlyEnd) TRY(mkrReadInScan(ctx));
  } while (ctx.coder.decoder->scanPassed && !ctx.coder.earlyEnd);
  ctx.coder.newScan = false;
  return STATUS_CONTINUE;
}

}  // namespace zokap
