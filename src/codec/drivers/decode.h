// Turns entropy-coded data into the host's rows, one row of coding units a call: sequential, progressive or lossless
// as the context's flags say. Data that ends early is no error; it sets `earlyEnd`, and nothing more is read.
#pragma once

#include "codec/blocks/pixel_rows.h"
#include "runtime/status.h"

namespace zokap {

struct CodecContext;

// Allocates what the frame needs, once the headers are read and the layout and geometry settled.
Status cdcSetupDecoderTables(CodecContext& ctx);

// Begins the data of the image, or of a strip or tile, at the input's position. Checks and installs the tables that
// the scan uses.
Status cdcStartBitReader(CodecContext& ctx);

// Decodes the next row of units. Pixels that the data does not reach are left as they are. A progressive row goes
// into the coefficient store, and is written out in full if `displayPasses` is set.
Status cdcDecodeRow(CodecContext& ctx, const OutputRows& output);

// Decodes the progressive scan's rows of units up to `mcuRows` into the coefficient store, without putting any out.
Status cdcDecodeScan(CodecContext& ctx, int mcuRows);

// Drops what is left of a progressive scan and begins the next one, or sets `earlyEnd` if there is none.
Status cdcNextScan(CodecContext& ctx);

// Writes out one row of units from the coefficient store.
void cdcOutputCoefficients(CodecContext& ctx, int mcuRow, const OutputRows& output);

}  // namespace zokap
