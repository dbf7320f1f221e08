/*
 * Reads the photograph and derives the other test pictures from it. Colour pixels are kept blue
 * first throughout, so the reader swaps the channels of the PPM file, and the functions that
 * follow rely on that order or on the depth in the shape. Each function answers a new picture and
 * leaves the caller's as it was.
 */
#include "picture.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace zokap::bench {
namespace {

// Skips white space and any number of comment lines. When no number follows it answers 0, which
// readPhotograph rejects.
int readHeaderNumber(std::istream& file) {
  while ((file >> std::ws).peek() == '#') file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  int number = 0;
  file >> number;
  return number;
}

}  // namespace

Picture readPhotograph(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  file >> magic;
  // Braces evaluate their elements from left to right, so the width is read before the height.
  const Shape shape{readHeaderNumber(file), readHeaderNumber(file), 24};
  if (magic != "P6" || shape.width < 1 || shape.height < 1 || readHeaderNumber(file) != UINT8_MAX) {
    throw std::runtime_error(path + " is not a binary PPM file of 8 bits a channel");
  }
  // Exactly one byte separates the header from the pixels. Skipping all white space could swallow
  // pixels that have such values.
  file.ignore();

  Picture picture(shape);
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* const row = picture.row(y);
    file.read(reinterpret_cast<char*>(row), static_cast<std::streamsize>(picture.rowBytes()));
    for (int x = 0; x < picture.width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
  }
  // A failed read leaves the stream in its failed state, so one test after the loop covers every
  // row.
  if (!file) throw std::runtime_error(path + " ends early");
  return picture;
}

Picture greyOf(const Picture& colour, int bitsPerPixel) {
  Picture grey({colour.width, colour.height, bitsPerPixel});
  const int bytes = bitsPerPixel / 8;
  // The random bytes fill both halves of each sample; the loop then puts green into the upper
  // byte, at 2x + 1, and the lower one stays random.
  if (bytes > 1) grey.bytes = test::randomBytes(grey.bytes.size(), 1);
  for (int y = 0; y < grey.height; ++y) {
    for (int x = 0; x < grey.width; ++x) grey.row(y)[bytes * x + bytes - 1] = colour.row(y)[3 * x + 1];
  }
  return grey;
}

Picture withNoise(Picture picture) {
  const Blob noise = test::randomBytes(picture.bytes.size(), 2);
  std::ranges::transform(picture.bytes, noise, picture.bytes.begin(), [](int level, int random) {
    // The difference of two hexadecimal digits lies between -15 and 15 and centres on 0. A random
    // 163 gives 10 - 3 = 7, which raises level 100 to 114 and level 250 to the limit of 255.
    const int grain = random / 16 - random % 16;
    return static_cast<uint8_t>(std::clamp(level + 2 * grain, 0, UINT8_MAX));
  });
  return picture;
}

Picture middleOf(const Picture& picture, int width, int height) {
  Picture middle({std::min(width, picture.width), std::min(height, picture.height), picture.bitsPerPixel});
  // An offset in bytes: a 1000-pixel row cut to 320 skips 340 pixels, or 1020 bytes at 24 bits.
  const int left = (picture.width - middle.width) / 2 * picture.bitsPerPixel / 8;
  const int top = (picture.height - middle.height) / 2;
  for (int y = 0; y < middle.height; ++y) std::copy_n(picture.row(top + y) + left, middle.rowBytes(), middle.row(y));
  return middle;
}

Blob deepPgmOf(const Picture& grey) {
  Blob file = test::blobOf("P5 " + std::to_string(grey.width) + ' ' + std::to_string(grey.height) + " 65535\n");
  for (int y = 0; y < grey.height; ++y) {
    for (size_t i = 0; i < grey.rowBytes(); ++i) file.push_back(grey.row(y)[i ^ 1]);  // The high byte comes first.
  }
  return file;
}

}  // namespace zokap::bench
