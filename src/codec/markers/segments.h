// Parsers for the bodies of the segments that T.81 Annex B defines. A body that a parser refuses leaves the frame and
// the scan as they were.
#pragma once

#include "codec/context.h"

namespace zokap {

Status mkrReadSof(CodecContext& ctx, Bytes body);

// An SOF met while decoding. Buffers have been sized by then, so it must repeat the precision and the sampling, and
// its size is ignored.
Status mkrReadRepeatedSof(CodecContext& ctx, Bytes body);

// Also decides whether the host is to see the scan.
Status mkrReadSos(CodecContext& ctx, Bytes body);

// Into the records of `tables`. The input must stand behind the body: it is moved back when a marker cuts the segment
// short.
Status mkrReadDht(CodecContext& ctx, Bytes body, TableSet& tables);

Status mkrReadDqt(TableSet& tables, Bytes body);
Status mkrReadDri(CodecContext& ctx, Bytes body);
Status mkrReadDnl(ImageGeometry& image, Bytes body);

// For data without an SOS: declares one scan of all the frame's components, in full.
void mkrAssumeSingleScan(CodecContext& ctx);

}  // namespace zokap
