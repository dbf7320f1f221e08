// Stands in for the host's fax filter module, which compresses the strips of 1-bit bitmaps. Those bytes never leave the
// process, so any lossless coding serves: each row, padding included, is coded with PackBits (TIFF 6.0, section 9).

#include <zokap/filter.h>

#include <algorithm>
#include <cstdlib>
#include <span>

namespace {

using Input = std::span<const uint8_t>;
using Output = std::span<uint8_t>;

constexpr size_t MAX_PACKET = 128;
constexpr size_t MIN_REPEAT = 3;  // a shorter one saves nothing between literals

// The rows of an image in memory, counted from the top.
struct Layout {
  size_t stride;
  size_t rows;
  bool bottomUp;

  Layout(int32_t width, int32_t height, bool lastRowFirst)
      : stride((static_cast<size_t>(width) + 31) / 32 * 4),
        rows(static_cast<size_t>(std::abs(int64_t{height}))),
        bottomUp(lastRowFirst) {}

  size_t offsetOf(size_t row) const { return (bottomUp ? rows - 1 - row : row) * stride; }
};

size_t repeatLength(Input bytes) {
  size_t length = 1;
  while (length < std::min(bytes.size(), MAX_PACKET) && bytes[length] == bytes[0]) ++length;
  return length;
}

size_t literalLength(Input bytes) {
  size_t length = 1;
  while (length < std::min(bytes.size(), MAX_PACKET) && repeatLength(bytes.subspan(length)) < MIN_REPEAT) ++length;
  return length;
}

// A packet begins with a signed byte n: n + 1 literal bytes follow, or one byte that stands 1 - n times.
bool packRow(Input row, Output& out) {
  while (!row.empty()) {
    const bool repeats = repeatLength(row) >= MIN_REPEAT;
    const size_t length = repeats ? repeatLength(row) : literalLength(row);
    const Input body = row.first(repeats ? 1 : length);
    if (out.size() <= body.size()) return false;
    out[0] = static_cast<uint8_t>(repeats ? 1 - length : length - 1);
    std::copy(body.begin(), body.end(), out.begin() + 1);
    out = out.subspan(1 + body.size());
    row = row.subspan(length);
  }
  return true;
}

bool unpackRow(Input& in, Output row) {
  while (!row.empty()) {
    if (in.empty()) return false;
    const int header = static_cast<int8_t>(in[0]);
    const size_t length = static_cast<size_t>(std::abs(header)) + 1;
    const size_t bodySize = header < 0 ? 1 : length;
    if (in.size() <= bodySize || length > row.size()) return false;
    for (size_t i = 0; i < length; ++i) row[i] = in[header < 0 ? 1 : 1 + i];
    in = in.subspan(1 + bodySize);
    row = row.subspan(length);
  }
  return true;
}

}  // namespace

int32_t ZOKAP_CALL fltSaveBuffer(const void* bits, const ZokapBitmapInfoHeader* header, void* output, uint32_t* size,
                                 int32_t /*qualityFactor*/, uint32_t /*flags*/, int32_t /*format*/,
                                 const void* /*headBits*/, int32_t /*headRows*/) {
  if (!bits || !header || !output || !size) return ERR_BAD_ARGUMENT;
  if (header->biBitCount != 1) return ERR_BAD_BITS_PER_PIXEL;
  if (header->biWidth < 1 || header->biHeight == 0) return ERR_BAD_DIMENSIONS;

  const Layout layout(header->biWidth, header->biHeight, header->biHeight > 0);
  Output room(static_cast<uint8_t*>(output), *size);
  for (size_t row = 0; row < layout.rows; ++row) {
    if (!packRow({static_cast<const uint8_t*>(bits) + layout.offsetOf(row), layout.stride}, room)) return ERR_WRITE;
  }
  *size -= static_cast<uint32_t>(room.size());
  return STATUS_OK;
}

int32_t ZOKAP_CALL fltLoadBuffer(const void* buffer, uint32_t size, void* bits, int32_t /*format*/, int32_t width,
                                 int32_t height, int32_t bitsPerPixel, const KelmBufferHeader* /*header*/,
                                 uint32_t /*flags*/) {
  if (!buffer || !bits) return ERR_BAD_ARGUMENT;
  if (bitsPerPixel != 1) return ERR_BAD_BITS_PER_PIXEL;
  if (width < 1 || height == 0) return ERR_BAD_DIMENSIONS;

  const Layout layout(width, height, height < 0);
  Input coded(static_cast<const uint8_t*>(buffer), size);
  for (size_t row = 0; row < layout.rows; ++row) {
    if (!unpackRow(coded, {static_cast<uint8_t*>(bits) + layout.offsetOf(row), layout.stride})) return ERR_INVALID_FILE;
  }
  return STATUS_OK;
}
