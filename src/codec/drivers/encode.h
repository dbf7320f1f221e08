// Turns the host's rows into entropy-coded data, one row of coding units a call: sequential, progressive or lossless
// as the context's flags say.
#pragma once

#include "codec/blocks/pixel_rows.h"
#include "codec/drivers/scan.h"
#include "runtime/status.h"

namespace zokap {

struct CodecContext;

// Settles the scans and allocates what they need, once the layout, the geometry and the tables are in place. Sets
// CCF_MULTI_SCAN when the scans of a progressive save turn out to be sequential ones.
Status cdcSetupEncoderTables(CodecContext& ctx);

// The scan being coded.
const ScanDescriptor& cdcCurrentScan(const CodecContext& ctx);

// Begins the data of a strip or tile, or one run of a progressive scan.
Status cdcStartBitWriter(CodecContext& ctx);

// Codes the next row of units. Progressive coding looks at the pixels only in the first run of the first scan.
Status cdcEncodeRow(CodecContext& ctx, const InputRows& input);

// Ends a run of a progressive scan. A counting run leaves the scan's optimal tables in the context, for the headers
// and the coding run that follow; a coding run is flushed and counted in `passesWritten`.
Status cdcFinishRun(CodecContext& ctx);

// Fills up the last byte and passes all coded data on to the output, where a marker may follow.
Status entFlushWriter(CodecContext& ctx);

}  // namespace zokap
