// Reads the segments of a JPEG stream into the context: the headers of a file, a block of tables, the headers behind a
// proprietary header, and the segments between scans and strips.
#pragma once

#include "codec/context.h"

namespace zokap {

// Finds the start of the stream and reads up to the data of its first scan, or to an earlier EOI.
// The marker callback, if there is one, sees every segment, here and in the next two readers.
Status mkrReadHeaders(CodecContext& ctx);

// Reads a block of segments, such as TIFF's JPEGTables, and counts its DHT and DQT segments.
Status mkrReadTableBlock(CodecContext& ctx, int64_t position, uint32_t length, int& tableSegments);

// Reads the segments that follow a proprietary header, up to the data of the first scan.
Status mkrReadKelmSegments(CodecContext& ctx);

// Reads the segment of a marker met while decoding; the input stands behind its code. Tables, scan and restart interval
// change, the geometry never does, and other segments are skipped. ERR_BUFFER_SHORT means that the data ended.
Status mkrReadScanSegment(CodecContext& ctx, int code);

// Reads whatever markers stand between the input and the next coded data, as at the start of a TIFF strip. An EOI is
// left for the bit reader to meet. ERR_HUFFMAN when nothing follows at all. With `kept`, it also notes there what the
// segments did, and where the data begins.
Status mkrReadToScanData(CodecContext& ctx, ScanHeaders* kept = nullptr);

// Does to the context what the segments that `kept` describes did when they were read, without reading anything. The
// input is left where it stands.
Status mkrTakeScanHeaders(CodecContext& ctx, const ScanHeaders& kept);

}  // namespace zokap
