// The codec as the workers see it: start a coding or decoding, then move it on by one strip of
// rows a call. Every entry answers STATUS_CONTINUE or an error.
#pragma once

#include <cstdint>
#include <span>

#include "codec/context.h"

namespace zokap {

// The rows of one strip, which always spans the image's width. Without rows, the image is done.
struct Strip {
  int32_t top = 0;
  int32_t rowCount = 0;
  bool dataEnded = false;  // Decoding only: the data ran out here, and no more rows will come.

  [[nodiscard]] bool done() const { return rowCount == 0; }
};

// Prepares a fresh context for saving rows of the given format with the given layout.
void cdcSetDefaults(CodecContext& ctx, Layout layout, PixelFormat pixelFormat);

// Settles the geometry and the tables and writes the headers that can be written yet.
Status cdcStartCompress(CodecContext& ctx);

// The strip that the next cdcCompressRows codes. A progressive image is walked twice for each
// pass, but only the first walk looks at the rows.
Strip cdcNextStrip(const CodecContext& ctx);

// Codes that strip from one pointer for each of its rows, and ends the stream after the last.
Status cdcCompressRows(CodecContext& ctx, std::span<const uint8_t* const> rows);

// Reads the headers only.
Status cdcReadHeaders(CodecContext& ctx);

// Reads the headers and prepares decoding; `strips.stripHeight` then tells the rows of a strip.
Status cdcStartDecompress(CodecContext& ctx);

// Decodes the next strip. Its rows were written only if `display.displayPasses` is then set.
Status cdcDecompressRows(CodecContext& ctx, std::span<uint8_t* const> rows, Strip& strip);

// Releases what a coding built, so that the context can start another. Its tables stay.
void cdcFinish(CodecContext& ctx);

}  // namespace zokap
