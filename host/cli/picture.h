// Binary PGM and PPM files, read and written a row at a time in the module's own row forms: 8-bit grey, 12-bit grey
// packed two in three bytes, little-endian 16-bit grey, and three bytes of colour.
#pragma once

#include <zokap/filter.h>

#include <fstream>
#include <string>
#include <vector>

namespace host {

struct PictureShape {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;  // 8, 12, 16 or 24

  // A record that describes such rows, top row first, and has no storage.
  BitmapRecord bitmap() const;
};

class PictureReader {
 public:
  explicit PictureReader(const std::string& path);

  const PictureShape& shape() const { return shape_; }
  // Colour comes as blue, green, red. Rows out of order need a file that can seek.
  void readRow(int32_t row, uint8_t* pixels);

 private:
  int32_t readHeaderNumber();

  std::string path_;
  std::ifstream file_;
  PictureShape shape_;
  std::streamoff firstRowAt_ = 0;
  int32_t nextRow_ = 0;
  std::vector<uint8_t> samples_;
};

class PictureWriter {
 public:
  // Failures name `shownPath`.
  PictureWriter(const std::string& path, std::string shownPath, PictureShape shape, int32_t colorOrder);

  // Rows out of order need a file that can seek.
  void writeRow(int32_t row, const uint8_t* pixels);
  void close();

 private:
  std::string path_;
  std::ofstream file_;
  PictureShape shape_;
  int32_t colorOrder_;
  std::streamoff firstRowAt_ = 0;
  int32_t nextRow_ = 0;
  std::vector<uint8_t> samples_;
};

}  // namespace host
