#include "bitmap/packed/runs.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bitmap/sizes.h"

namespace zokap {
namespace {

void setUnderMask(uint8_t& byte, uint32_t mask, uint8_t fill) {
  byte = static_cast<uint8_t>((byte & ~mask) | (fill & mask));
}

void paintStretch(uint8_t* bits, uint32_t first, Stretch stretch) {
  const uint8_t fill = stretch.ones ? 0xFF : 0x00;
  const uint32_t last = first + stretch.length - 1;
  const uint32_t fromFirst = 0xFFU >> first % 8;
  const uint32_t upToLast = 0xFF80U >> last % 8;
  if (first / 8 == last / 8) {
    setUnderMask(bits[first / 8], fromFirst & upToLast, fill);
    return;
  }
  setUnderMask(bits[first / 8], fromFirst, fill);
  std::memset(bits + first / 8 + 1, fill, last / 8 - first / 8 - 1);
  setUnderMask(bits[last / 8], upToLast, fill);
}

}  // namespace

RunList packRunsOf(const uint8_t* packedRow) { return {packedRow + RUN_COUNT_BYTES, load<uint32_t>(packedRow)}; }

uint8_t* packCloseRow(uint8_t* packedRow, uint32_t runCount) {
  store<uint32_t>(packedRow, runCount);
  return packedRow + RUN_COUNT_BYTES + runCount * RUN_BYTES;
}

uint8_t* packCopyRow(uint8_t* packedRow, RunList runs) {
  std::copy(runs.data, runs.end(), packedRow + RUN_COUNT_BYTES);
  return packCloseRow(packedRow, runs.count);
}

Stretch RunReader::next(uint32_t limit) {
  while (leftInRun_ == 0) {
    if (nextRun_ == runs_.count) return {false, limit};
    leftInRun_ = runs_[nextRun_++];
  }
  const uint32_t length = std::min(leftInRun_, limit);
  leftInRun_ -= length;
  return {nextRun_ % 2 == 0, length};
}

void RunReader::skip(uint32_t pixels) {
  while (pixels > 0) pixels -= next(pixels).length;
}

void RunReader::paint(uint8_t* bits, uint32_t firstBit, uint32_t pixels) {
  for (uint32_t done = 0; done < pixels;) {
    const Stretch stretch = next(pixels - done);
    paintStretch(bits, firstBit + done, stretch);
    done += stretch.length;
  }
}

void RunWriter::closeRun() {
  packPutRun(out_, closedRuns_++, openLength_);
  openLength_ = 0;
}

// A piece is never split: where it does not fit the open run, an empty run of the other colour goes between them.
void RunWriter::appendPiece(bool ones, uint32_t length) {
  if (ones != (closedRuns_ % 2 == 1)) {
    closeRun();
  } else if (openLength_ + length > MAX_RUN) {
    closeRun();
    closeRun();
  }
  openLength_ += length;
}

void RunWriter::append(Stretch stretch) {
  while (stretch.length > 0) {
    const uint32_t piece = std::min(stretch.length, MAX_RUN);
    appendPiece(stretch.ones, piece);
    stretch.length -= piece;
  }
}

void RunWriter::appendFrom(RunReader& reader, uint32_t pixels) {
  while (pixels > 0) {
    const Stretch stretch = reader.next(pixels);
    append(stretch);
    pixels -= stretch.length;
  }
}

void RunWriter::appendBits(const uint8_t* bits, uint32_t firstBit, uint32_t pixels) {
  const uint32_t end = firstBit + pixels;
  for (uint32_t position = firstBit; position < end;) {
    const auto rest = static_cast<uint8_t>(bits[position / 8] << position % 8);
    const bool ones = rest >= 0x80;
    const auto alike = static_cast<uint32_t>(ones ? std::countl_one(rest) : std::countl_zero(rest));
    const uint32_t length = std::min({alike, 8 - position % 8, end - position});
    appendPiece(ones, length);
    position += length;
  }
}

RunList RunWriter::finish() {
  closeRun();
  return {out_, closedRuns_};
}

void packUnpackRuns(RunList runs, uint8_t* bits, uint32_t first, uint32_t count) {
  if (count % 8 != 0) bits[count / 8] = 0;
  RunReader reader(runs);
  reader.skip(first);
  reader.paint(bits, 0, count);
}

void packUnpackRow(const uint8_t* packedRow, uint8_t* bits, uint32_t first, uint32_t count) {
  packUnpackRuns(packRunsOf(packedRow), bits, first, count);
}

void packUnpackAt(RunList runs, uint8_t* bits, uint32_t column, uint32_t count) {
  packUnpackRuns(runs, bits, column - column % 8, count);
}

uint8_t* packRow(uint8_t* packedRow, const uint8_t* bits, uint32_t firstBit, uint32_t count) {
  RunWriter writer(packedRow + RUN_COUNT_BYTES);
  writer.appendBits(bits, firstBit % 8, count);
  return packCloseRow(packedRow, writer.finish().count);
}

void packUnpackRows(const uint8_t* sequence, uint8_t* bits, uint32_t width, uint32_t rows) {
  for (; rows > 0; --rows, bits += bmpLineBytes(width, 1)) {
    packUnpackRow(sequence, bits, 0, width);
    sequence = packRunsOf(sequence).end();
  }
}

void packRows(uint8_t* sequence, const uint8_t* bits, uint32_t width, uint32_t rows) {
  for (; rows > 0; --rows, bits += bmpLineBytes(width, 1)) sequence = packRow(sequence, bits, 0, width);
}

}  // namespace zokap
