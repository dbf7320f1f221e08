// The codec as the workers see it: start a coding or decoding, then move it on by one strip of
// rows a call. Every entry answers STATUS_CONTINUE or an error.
#pragma once

#include <cstdint>
#include <span>

#include "codec/context.h"
#include "codec/control/save_params.h"

namespace zokap {

// The rows of one strip, which always spans the image's width. Without rows, the image is done.
struct Strip {
  int32_t top = 0;
  int32_t rowCount = 0;
  bool dataEnded = false;  // Decoding only: the data ran out here, and no more rows will come.

  [[nodiscard]] bool done() const { return rowCount == 0; }
};

// Prepares a fresh context for saving an image of the given displayed size.
void cdcSetDefaults(CodecContext& ctx, const SaveParams& params, PixelFormat pixelFormat, int32_t width,
                    int32_t height);

// Makes the save progressive, unless the passes are 0 or it is lossless.
void cdcSetPasses(CodecContext& ctx, int32_t passes);

// Checks the sizes, and settles the coding unit, the frame size and `strips`. Both starts do this; a save may do it
// before, to learn whether its tiles can be coded.
Status cdcSetStripGeometry(CodecContext& ctx);

// Settles the geometry and the tables and writes the headers that can be written yet.
Status cdcStartCompress(CodecContext& ctx);

// The strip that the next cdcCompressRows codes. A progressive image is walked twice for each
// pass, but only the first walk looks at the rows.
Strip cdcNextStrip(const CodecContext& ctx);

// Codes that strip from one pointer for each of its rows, and ends the stream after the last.
Status cdcCompressRows(CodecContext& ctx, std::span<const uint8_t* const> rows);

// The kind of file, by its first two bytes. Proprietary data inside TIFF shows only when its page is read.
FileKind cdcDetectKind(Bytes start);

// Reads the headers only.
Status cdcReadHeaders(CodecContext& ctx);

// Reads the headers and prepares decoding; `strips.stripHeight` then tells the rows of a strip.
Status cdcStartDecompress(CodecContext& ctx);

// Decodes the next strip. Its rows were written only if `display.displayPasses` is then set.
Status cdcDecompressRows(CodecContext& ctx, std::span<uint8_t* const> rows, Strip& strip);

// Releases what a decoding built and forgets its frame, so that the context can start another. The tables stay.
// A context that is freed does not need it.
void cdcFinish(CodecContext& ctx);

}  // namespace zokap
