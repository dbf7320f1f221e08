/*
 * Reads and writes binary PGM and PPM files a row at a time, converting between their samples
 * (high byte first, red first) and the rows of a bitmap record (12-bit samples packed, 16-bit ones
 * low byte first, colour usually blue first). The reader takes the shape from the header when it
 * is built, and a record can be made from that shape before any row is read. Reader and writer
 * both remember where the first row starts and which row comes next, so rows in order need no
 * seeking. A writer has to be closed explicitly for a late write error to be noticed.
 */
#include "picture.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "failure.h"

namespace host {
namespace {

constexpr int32_t MAX_SIDE = 65535;
constexpr int32_t RESOLUTION = 72;  // a PGM or PPM file states none

// The length of a row in the file, where 12-bit samples take two whole bytes: 5 pixels make 10
// bytes here, though only 8 when packed.
size_t sampleBytes(const PictureShape& shape) {
  return static_cast<size_t>(shape.width) * ((shape.bitsPerPixel + 7) / 8);
}

// The maxval is per sample, so 24-bit colour has 255 and not the maximum of the whole pixel.
int32_t maxvalOf(int32_t bitsPerPixel) { return bitsPerPixel == 24 ? 255 : (1 << bitsPerPixel) - 1; }

// 0 stands for a combination that is not supported; the reader's constructor turns it into a
// failure.
int32_t depthOf(char kind, int32_t maxval) {
  if (kind == '6') return maxval == 255 ? 24 : 0;
  return maxval == 255 ? 8 : maxval == 4095 ? 12 : maxval == 65535 ? 16 : 0;
}

// Exchanges the ends of each pixel: red with blue, or the two bytes of a 16-bit sample.
template <int PixelBytes>
void copyReversed(const uint8_t* from, uint8_t* to, int32_t width) {
  for (int32_t x = 0; x < width; ++x, from += PixelBytes, to += PixelBytes) {
    std::reverse_copy(from, from + PixelBytes, to);
  }
}

// Two pixels share three bytes, low bits first: 0xABC and 0xDEF become BC FA DE. Larger samples
// are cut to 4095, or they would spill into the next pixel.
void pack12(const uint8_t* samples, uint8_t* packed, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const int value = std::min(samples[2 * x] << 8 | samples[2 * x + 1], 4095);
    uint8_t* at = packed + x * 3 / 2;
    // An odd pixel starts in the byte where the even one before it left its top four bits, so
    // pixels must be packed from left to right.
    const int word = x % 2 == 0 ? value : value << 4 | at[0];
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
  }
}

// The reverse of pack12: from BC FA DE, pixel 0 is 0xFABC & 4095 = 0xABC, and pixel 1 is 0xDEFA >>
// 4 = 0xDEF.
void unpack12(const uint8_t* packed, uint8_t* samples, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* at = packed + x * 3 / 2;
    const int word = at[0] | at[1] << 8;
    const int value = x % 2 == 0 ? word & 4095 : word >> 4;
    samples[2 * x] = static_cast<uint8_t>(value >> 8);
    samples[2 * x + 1] = static_cast<uint8_t>(value);
  }
}

}  // namespace

// Describes the picture only; the pixel pointer stays null for the caller to fill.
BitmapRecord PictureShape::bitmap() const {
  BitmapRecord record{};
  record.width = width;
  record.height = height;
  record.bitsPerPixel = bitsPerPixel;
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 words, so 16 bytes.
  record.bytesPerLine = (static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32 * 4;
  record.colorCount = bitsPerPixel == 8 ? 256 : 0;
  record.viewPerspective = VP_TOP_LEFT;
  record.colorOrder = bitsPerPixel == 24 ? ORDER_BGR : ORDER_GRAY;
  record.xResolution = record.yResolution = RESOLUTION;
  return record;
}

PictureReader::PictureReader(const std::string& path) : path_(path), file_(path, std::ios::binary) {
  if (!file_) throw systemFailure(path, "cannot be opened; check its name and permissions");
  char magic[2] = {};
  file_.read(magic, sizeof magic);
  if (magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6')) {
    throw Failure(path, "not a binary PGM or PPM picture; `zokap load` or another converter can make one");
  }
  shape_.width = readHeaderNumber();
  shape_.height = readHeaderNumber();
  shape_.bitsPerPixel = depthOf(magic[1], readHeaderNumber());
  if (shape_.bitsPerPixel == 0) throw Failure(path, "the maxval must be 255, or for grey also 4095 or 65535");
  if (std::min(shape_.width, shape_.height) < 1 || std::max(shape_.width, shape_.height) > MAX_SIDE) {
    throw statusFailure(path, ERR_BAD_DIMENSIONS);
  }
  // Exactly one whitespace byte ends the header. Skipping more could eat pixels whose values look
  // like whitespace.
  file_.get();
  firstRowAt_ = file_.tellg();
  samples_.resize(sampleBytes(shape_));
}

// Skips whitespace and `#` lines before the number. Text or an overflowing number fails here; a
// negative one passes and is refused by the constructor's checks.
int32_t PictureReader::readHeaderNumber() {
  while ((file_ >> std::ws).peek() == '#') file_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  int32_t number = 0;
  if (!(file_ >> number)) throw Failure(path_, "the picture's header is damaged");
  return number;
}

void PictureReader::readRow(int32_t row, uint8_t* pixels) {
  // Seeks only when the row is not the next one, so a pipe works as long as rows are asked for in
  // order.
  if (row != nextRow_ && !file_.seekg(firstRowAt_ + std::streamoff{row} * std::ssize(samples_))) {
    throw Failure(path_, "this format reads rows out of order; give a regular file");
  }
  if (!file_.read(reinterpret_cast<char*>(samples_.data()), std::ssize(samples_))) {
    throw Failure(path_, "the picture ends before its last row; get a complete copy");
  }
  nextRow_ = row + 1;
  switch (shape_.bitsPerPixel) {
    case 12:
      return pack12(samples_.data(), pixels, shape_.width);
    case 16:
      return copyReversed<2>(samples_.data(), pixels, shape_.width);
    case 24:
      return copyReversed<3>(samples_.data(), pixels, shape_.width);
    default:
      std::ranges::copy(samples_, pixels);
  }
}

// `path` is where the data goes and `shownPath` is the name used in messages; they differ when the
// caller writes to a temporary file.
PictureWriter::PictureWriter(const std::string& path, std::string shownPath, PictureShape shape, int32_t colorOrder)
    : path_(std::move(shownPath)),
      file_(path, std::ios::binary),
      shape_(shape),
      colorOrder_(colorOrder),
      samples_(sampleBytes(shape)) {
  if (!file_) throw statusFailure(path_, ERR_FILE_CREATE);
  file_ << (shape.bitsPerPixel == 24 ? "P6\n" : "P5\n") << shape.width << ' ' << shape.height << '\n'
        << maxvalOf(shape.bitsPerPixel) << '\n';
  firstRowAt_ = file_.tellp();
}

void PictureWriter::writeRow(int32_t row, const uint8_t* pixels) {
  if (shape_.bitsPerPixel == 12) {
    unpack12(pixels, samples_.data(), shape_.width);
  } else if (shape_.bitsPerPixel == 16) {
    copyReversed<2>(pixels, samples_.data(), shape_.width);
  } else if (shape_.bitsPerPixel == 24 && colorOrder_ == ORDER_BGR) {
    copyReversed<3>(pixels, samples_.data(), shape_.width);
  } else {
    std::copy_n(pixels, samples_.size(), samples_.begin());
  }
  // A failed seek marks the stream as failed, so the write below fails too and reports it.
  if (row != nextRow_) file_.seekp(firstRowAt_ + std::streamoff{row} * std::ssize(samples_));
  if (!file_.write(reinterpret_cast<const char*>(samples_.data()), std::ssize(samples_))) {
    throw statusFailure(path_, ERR_WRITE);
  }
  nextRow_ = row + 1;
}

// Closing flushes the last buffered rows. The stream's destructor would do so as well, but would
// drop any error.
void PictureWriter::close() {
  file_.close();
  if (!file_) throw statusFailure(path_, ERR_WRITE);
}

}  // namespace host
