// Writes the segments that describe an image rather than code it: JFIF and its thumbnail, AVI1, Exif, the colour fax
// records, IPTC data and comments.
#pragma once

#include "codec/context.h"

namespace zokap {

// All that stands between SOI and the tables.
Status mkrWriteApp(CodecContext& ctx);

// The host's description of the image, if it gave one.
Status mkrWriteComment(CodecContext& ctx);

// The segment provider's block for a marker; empty without a provider.
Status mkrAskProvider(const CodecContext& ctx, int marker, SegmentBlock& block);

}  // namespace zokap
