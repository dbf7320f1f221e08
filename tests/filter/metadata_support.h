// The metadata exports over files in memory, and JPEG segments made by hand.
#pragma once

#include <string>

#include "bitmap/support.h"
#include "filter/comments.h"
#include "filter/support.h"

namespace zokap::test {

// Turns hand-made segments into JPEG files and calls the exports on files held in memory. Both
// readers go through `callOn`, which supplies the file and its host record and checks that no
// handle stays open. In the other direction `segment` frames a body, the Exif and Photoshop
// builders make bodies for it, and `jpegWith` puts the finished string into a saved picture.
inline std::string textOf(const Blob& bytes) { return {bytes.begin(), bytes.end()}; }

// As the host stores numbers in a comment.
template <class Number>
std::string hostNumbers(std::initializer_list<Number> numbers) {
  return {reinterpret_cast<const char*>(numbers.begin()), numbers.size() * sizeof(Number)};
}

// Runs an export on a file, which it must close again.
template <class Export, class Request>
int32_t callOn(const Blob& file, Export call, Request& request) {
  // Fresh files for this one call: nothing but the request carries over from a length query to the
  // read that follows it.
  MemoryFiles files;
  files["file"] = file;
  request.fileName = "file";
  request.hostRecord = files.record();
  const int32_t answer = call(&request);
  EXPECT_EQ(files.openHandles(), 0U);
  return answer;
}

inline std::string failure(int32_t code) { return "error " + std::to_string(code); }

// Asks for the length and then for that many bytes.
inline std::string readComment(const Blob& file, int id, int32_t format = FMT_JPEG_444) {
  CommentRequest request{};
  request.commentIndex = id;
  request.format = format;
  const int32_t length = callOn(file, fltComment, request);
  if (length < 0) return failure(length);
  // Bytes that the second call fails to write stay visible as question marks.
  std::string text(length, '?');
  request.buffer = text.data();
  request.bufferSize = length;
  EXPECT_EQ(callOn(file, fltComment, request), length);
  return text;
}

inline int32_t readStamp(const Blob& file, TestBitmap& stamp) {
  StampRequest request{};
  request.stampBitmap = stamp;
  return callOn(file, fltGetStamp, request);
}

inline Picture pictureOf(TestBitmap& bitmap) {
  Picture picture(bitmap->width, bitmap->height, bitmap->bitsPerPixel);
  for (int y = 0; y < picture.height; ++y) std::ranges::copy(bitmap.row(y), picture.row(y));
  return picture;
}

inline TestBitmap bitmapOf(const Picture& picture) {
  TestBitmap bitmap(picture.width, picture.height, picture.bits);
  for (int y = 0; y < picture.height; ++y) bitmap.setRow(y, {picture.row(y), picture.row(y) + picture.stride()});
  return bitmap;
}

// The high byte comes first: 300 gives 0x01, 0x2C. Bits above the sixteenth are dropped.
inline std::string bigEndian16(size_t number) { return {static_cast<char>(number >> 8), static_cast<char>(number)}; }

inline std::string segment(int marker, const std::string& body) {
  // The length counts its own two bytes but not the marker, so a body of 10 bytes declares 12, and
  // 65533 bytes are the most that fit.
  return bigEndian16(0xFF00 + marker) + bigEndian16(body.size() + 2) + body;
}

// The explicit length keeps both NULs, at which the literal would otherwise end.
inline std::string exifSegment(const Blob& tiff) { return segment(0xE1, std::string("Exif\0\0", 6) + textOf(tiff)); }

inline std::string photoshopSegment(const std::vector<std::pair<int, std::string>>& resources) {
  // Length 14 takes in the literal's terminating NUL, which belongs to the signature.
  std::string body("Photoshop 3.0", 14);
  for (const auto& [id, data] : resources) {
    // After the id come a name with its length byte, padded to four bytes, and the upper half of a
    // 32-bit size, whose lower half follows.
    body += "8BIM" + bigEndian16(id) + std::string("\2ab\0\0\0", 6) + bigEndian16(data.size()) + data;
    // Odd data gets one byte of padding that the size leaves out: 3 bytes declare 3 and occupy 4.
    body.append(data.size() % 2, '\0');
  }
  return segment(0xED, body);
}

// A JPEG file whose only application and comment segments are these.
inline Blob jpegWith(const std::string& segments, const Picture& picture = smoothPicture(16, 8, 24)) {
  // 16-bit samples can only be saved losslessly.
  Save save(picture, FMT_JPEG_444, picture.bits == 16 ? QF_LOSSLESS : 2);
  save.request.saveFlags = SAVEF_NO_APP;
  // Offset 2 is directly behind the SOI marker.
  return blobOf(textOf(save.file()).insert(2, segments));
}

}  // namespace zokap::test
