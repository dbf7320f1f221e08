// Writes the segments of a JPEG stream from the context: whole headers, the abbreviated forms for TIFF strips and
// proprietary data, and the segments between scans.
#pragma once

#include "codec/context.h"

namespace zokap {

enum class HeaderForm : uint8_t {
  Full,
  Abbreviated,  // SOI, SOF and SOS: the tables were written elsewhere (T.81 B.4).
};

// Everything from SOI to the first scan's SOS. ERR_BAD_FORMAT, here and for the tables, when the layout is one that
// only decoding knows.
Status mkrWriteHeaders(CodecContext& ctx, HeaderForm form);

// A stream of tables without an image (T.81 B.5), for TIFF's JPEGTables.
Status mkrWriteTables(CodecContext& ctx);

// The segments behind a proprietary header, which implies the quantisation tables. ERR_BAD_FORMAT for anything but the
// fixed layouts of 8-bit DCT coding.
Status mkrWriteAbbrev(CodecContext& ctx);

// The DHT and SOS of the current scan.
Status mkrWriteScanHeaders(CodecContext& ctx);

// Ends the stream. The bit writer must have been flushed.
Status mkrWriteEoi(CodecContext& ctx);

}  // namespace zokap
