/*
 * Extends the rows of a span to the width and height that the converters need. A short row is
 * copied and gets up to three zones: the image's own pixels, a repetition to the end of the last
 * MCU it touches, and mid-level filling for the MCUs beyond. Rows missing at the bottom cost no
 * copy, since their pointers repeat the last row. The result refers to `room` or to the host's
 * memory, so both must outlive its use.
 */
#include "codec/blocks/padding.h"

#include <algorithm>
#include <cstring>

#include "codec/blocks/pixel_packing.h"
#include "runtime/checked.h"

namespace zokap {
namespace {

// Repeats the `period` bytes before `filled` up to `size`.
void repeatBytes(uint8_t* row, size_t period, size_t filled, size_t size) {
  // Must run forwards byte by byte, because it reads bytes it has just written. `filled` has to be
  // at least `period`.
  for (size_t i = filled; i < size; ++i) row[i] = row[i - period];
}

void padGrey12Row(const uint8_t* source, size_t columns, uint8_t* row, size_t size) {
  const size_t bytes = pixelBytes(PIX_GREY12, columns);
  std::memcpy(row, source, bytes);
  // After an even count this byte lies past the copied pixels but still inside the row, as columns
  // are missing, and is overwritten later.
  row[bytes] = 0;  // Completes the last pair of an odd count.
  size_t at = (columns - 1) / 2 * Grey12Pair::BYTES;
  Grey12Pair pair = Grey12Pair::read(row + at);
  if (columns % 2 == 1) pair.second = pair.first;
  // The first write restores the last real pair, and the later ones hold its second level twice.
  // Five columns fill 8 bytes, so the last pair starts at byte 6 and its second level is made
  // equal to the first.
  for (; at < size; at += Grey12Pair::BYTES, pair.first = pair.second) pair.write(row + at);
}

// A row of an odd width still ends with a whole pair, whose second luma is no part of the image.
void padYuyvRow(const uint8_t* source, size_t columns, uint8_t* row, size_t size) {
  const size_t bytes = (columns + 1) / 2 * YUYV_PAIR_BYTES;
  std::memcpy(row, source, bytes);
  uint8_t* const lastPair = row + bytes - YUYV_PAIR_BYTES;
  if (columns % 2 == 1) lastPair[2] = lastPair[0];
  repeatBytes(row, YUYV_PAIR_BYTES, bytes, size);
}

void padRow(const BlockFormat& format, const uint8_t* source, size_t columns, uint8_t* row, size_t size) {
  // Tested before the pixel code, because these rows carry `PIX_RGB555` but have to be repeated by
  // pairs of four bytes.
  if (format.colorModel == ColorModel::Yuyv) {
    padYuyvRow(source, columns, row, size);
  } else if (format.pixelCode == PIX_GREY12) {
    padGrey12Row(source, columns, row, size);
  } else {
    const size_t bytes = pixelBytes(format.pixelCode, columns);
    std::memcpy(row, source, bytes);
    repeatBytes(row, pixelBytes(format.pixelCode, 1), bytes, size);
  }
}

// Fills whole MCUs that hold nothing of the image.
void fillMidGrey(PixelCode code, uint8_t* row, size_t size) {
  constexpr int MID_LEVEL_12 = 2048;
  if (code != PIX_GREY12) {
    std::memset(row, MID_LEVEL, size);
    return;
  }
  // Level 2048 twice is the bytes 0, 8, 128, which no single repeated byte can give.
  for (size_t at = 0; at < size; at += Grey12Pair::BYTES) Grey12Pair{MID_LEVEL_12, MID_LEVEL_12}.write(row + at);
}

}  // namespace

InputRows smpPadInputRows(const BlockFormat& format, const InputRows& input, int width, PaddedRows& room) {
  const int height = format.sampling.mcuHeight();
  const size_t rowBytes = pixelBytes(format.pixelCode, static_cast<size_t>(width));
  const int columns = input.columns();
  if (columns == 0 || input.rowCount == 0) {
    fillMidGrey(format.pixelCode, room.pixels, rowBytes);
    std::fill_n(room.rows, height, room.pixels);
    return {room.rows, height, 0, width};
  }

  const int mcuWidth = format.sampling.mcuWidth();
  // With 20 columns, MCUs of 16 and a width of 64, the repetition ends at column 32 and the
  // filling covers the rest.
  const size_t repeatedBytes = pixelBytes(format.pixelCode, divideUp<size_t>(columns, mcuWidth) * mcuWidth);
  uint8_t* copy = room.pixels;
  for (int y = 0; y < input.rowCount; ++y, copy += rowBytes) {
    const uint8_t* const source = input.start(y, format.pixelCode);
    room.rows[y] = columns < width ? copy : source;
    if (columns == width) continue;
    padRow(format, source, static_cast<size_t>(columns), copy, repeatedBytes);
    fillMidGrey(format.pixelCode, copy + repeatedBytes, rowBytes - repeatedBytes);
  }
  std::fill(room.rows + input.rowCount, room.rows + height, room.rows[input.rowCount - 1]);
  return {room.rows, height, 0, width};
}

}  // namespace zokap
