// The codec as the workers see it: start a coding or decoding, then move it on by one strip of
// rows a call. Every entry answers STATUS_CONTINUE or an error.
#pragma once

#include <cstdint>
#include <span>

#include "codec/context.h"
#include "codec/control/save_params.h"

namespace zokap {

// What one call has decoded, counted from the region's corner. When it is empty, the image is done.
struct Strip : Area {
  bool dataEnded = false;  // The data ran out here, and no more rows will come.
};

// Gives a fresh context a layout, with the factors and the pixel format that go with it. A layout that only a file can
// have counts as LAYOUT_H2V1.
void cdcSetDefaults(CodecContext& ctx, Layout layout);

// The same for a bitmap of the given depth and displayed size, coded as the parameters say.
void cdcSetSaveImage(CodecContext& ctx, const SaveParams& params, int32_t bitsPerPixel, int32_t width, int32_t height);

// Makes the save progressive, unless the passes are 0 or it is lossless.
void cdcSetPasses(CodecContext& ctx, int32_t passes);

// Settles the layout and the geometry. The start does this itself, but a save may do it before, to learn whether its
// tiles can be coded and how large its strips are.
Status cdcPlanCompress(CodecContext& ctx);

// Settles the tables as well, and writes the headers that can be written yet.
Status cdcStartCompress(CodecContext& ctx);

// The strip that the next cdcCompressRows codes; empty when the image is done. A progressive image is walked twice for
// each pass, but only the first walk looks at the rows.
Area cdcNextStrip(const CodecContext& ctx);

// Codes that strip from a pointer to the first pixel of each of its rows, and ends the stream after the last.
Status cdcCompressRows(CodecContext& ctx, std::span<const uint8_t* const> rows);

// The kind of file, by its first two bytes. Proprietary data inside TIFF shows only when its page is read.
FileKind cdcDetectKind(Bytes start);

// Reads the headers only.
Status cdcReadHeaders(CodecContext& ctx);

// Reads the headers and prepares decoding; `strips` then tells how large a strip can be.
Status cdcStartDecompress(CodecContext& ctx);

// Decodes the next strip that meets the region, and puts the part inside it at the start of the rows. They were
// written only if `display.displayPasses` is then set.
Status cdcDecompressRows(CodecContext& ctx, std::span<uint8_t* const> rows, Strip& strip);

// Releases what a decoding built and forgets its frame, so that the context can start another. The tables stay.
// A context that is freed does not need it.
void cdcFinish(CodecContext& ctx);

}  // namespace zokap
