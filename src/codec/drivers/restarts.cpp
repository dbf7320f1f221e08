// The rules for the markers inside scan data: when one is due, and what becomes of damaged restart intervals.
#include "codec/drivers/decode.h"
#include "codec/drivers/decoder.h"
#include "codec/markers/markers.h"
#include "codec/markers/reader.h"

namespace zokap {
namespace {

bool endsImage(int marker) { return marker == MKR_EOI || marker == BitReader::NO_MARKER; }

// Stray bytes may stand between a completed interval and its marker. Where none is in sight, though, the writer has
// left the marker out, and the data simply goes on.
bool markerIsDue(Decoder& decoder) {
  BitReader& reader = decoder.scan.reader;
  const int bitsValid = reader.bitsValid();
  if (bitsValid >= 8 * BitReader::LOOKAHEAD) return false;

  const auto [span, index, fresh] = decoder.interval;
  const bool restartFollows = isRestartMarker(reader.marker());
  if (index == 0) return cdcHasRunOut(decoder);
  if (index == span) return restartFollows || bitsValid < 8;
  // An interval that is cut short keeps its length, so its restart marker waits.
  return !restartFollows && cdcHasRunOut(decoder);
}

}  // namespace

bool cdcHasRunOut(Decoder& decoder) {
  BitReader& reader = decoder.scan.reader;
  const int bitsValid = reader.bitsValid();
  if (decoder.scan.eobRun > 0) return bitsValid < 0;
  return bitsValid <= 0 || (decoder.onesArePadding && reader.onlyPaddingLeft());
}

void cdcBeginInterval(CodecContext& ctx) {
  Decoder& decoder = *ctx.coder.decoder;
  decoder.scan.reader.entStartReader(ctx.input);
  decoder.scan.entResetPredictors();
  decoder.interval = {.restartSpan = static_cast<uint16_t>(ctx.restartInterval)};
}

Status mkrReadInScan(CodecContext& ctx) {
  BitReader& reader = ctx.coder.decoder->scan.reader;
  while (true) {
    int marker = 0;
    TRY(reader.passMarker(marker));
    if (isRestartMarker(marker)) {
      cdcBeginInterval(ctx);
      return STATUS_CONTINUE;
    }
    if (endsImage(marker)) break;
    if (marker != MKR_SOI) {
      const Status status = mkrReadScanSegment(ctx, marker);
      if (status == ERR_BUFFER_SHORT) break;
      TRY(status);
    }
    if (marker == MKR_SOS) return cdcStartBitReader(ctx);
    reader.entStartReader(ctx.input);
  }
  ctx.coder.earlyEnd = true;
  return STATUS_CONTINUE;
}

Status cdcHandleRestart(CodecContext& ctx) {
  Coder& coder = ctx.coder;
  Decoder& decoder = *coder.decoder;
  while (!coder.earlyEnd && !coder.newScan && markerIsDue(decoder)) {
    // The next scan's header changes what the host is told, so it waits until this scan's rows have been delivered.
    const int marker = decoder.scan.reader.marker();
    coder.newScan = decoder.process == CCF_PROGRESSIVE && !isRestartMarker(marker) && !endsImage(marker);
    if (!coder.newScan) TRY(mkrReadInScan(ctx));
  }
  if (decoder.interval.restartIndex == decoder.interval.restartSpan) decoder.interval.restartIndex = 0;
  return STATUS_CONTINUE;
}

Status cdcNextScan(CodecContext& ctx) {
  ctx.coder.newScan = true;
  while (ctx.coder.newScan && !ctx.coder.earlyEnd) TRY(mkrReadInScan(ctx));
  ctx.coder.newScan = false;
  return STATUS_CONTINUE;
}

}  // namespace zokap
