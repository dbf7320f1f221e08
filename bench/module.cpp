/*
 * Wraps the module's exports for pictures in memory and for files. The buffer functions pass the
 * pixels directly, while the file functions describe the shape in a record and exchange rows
 * through callbacks. The host's own function object travels through the request as a bare address,
 * which takeRows and giveRow cast back, so it has to live until the export returns. Every status
 * goes through expectSuccess, which turns a failure into an exception.
 */
#include "module.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zokap::bench {
namespace {

constexpr uint32_t READ_BUFFER_BYTES = 32768;

// The line length is the padded stride: 5 pixels of 24 bits are 15 bytes and take 16. Orientation
// and colour order match the layout of Picture.
BitmapRecord recordOf(const Shape& shape) {
  return {.width = shape.width,
          .height = shape.height,
          .bitsPerPixel = shape.bitsPerPixel,
          .bytesPerLine = static_cast<uint32_t>(shape.stride()),
          .viewPerspective = VP_TOP_LEFT,
          .colorOrder = ORDER_BGR};
}

// `sink` is the address that loadFile put into `userData`, and must point to a RowSink for the
// cast to hold.
int32_t takeRows(ImageInfoRecord*, BitmapRecord*, uint8_t* rows, uint32_t, int32_t firstRow, int32_t rowCount,
                 void* sink) {
  (*static_cast<RowSink*>(sink))(firstRow, rowCount, rows);
  return STATUS_OK;
}

// The bitmap itself serves as the prepared one, so there is nothing for `release` to undo.
int32_t prepare(BitmapRecord* bitmap, BitmapRecord** prepared, int32_t, uint32_t*, int32_t, int32_t, uintptr_t,
                uintptr_t, void**) {
  *prepared = bitmap;
  return STATUS_OK;
}

// `source` is the `hostValue1` of the request, the address of saveFile's own RowSource parameter.
int32_t giveRow(BitmapRecord*, BitmapRecord*, uint8_t* buffer, int32_t row, int32_t, uint32_t, uintptr_t source,
                uintptr_t, void*) {
  (*reinterpret_cast<RowSource*>(source))(row, buffer);
  return STATUS_OK;
}

int32_t release(BitmapRecord*, BitmapRecord**, uint32_t*, int32_t, void**) { return STATUS_OK; }

}  // namespace

void expectSuccess(int32_t status, const char* operation) {
  // Values above STATUS_OK also count as success. The inner brackets join the text to a
  // std::string first, as two character pointers cannot be added.
  if (status < STATUS_OK) throw std::runtime_error(operation + (" answered " + std::to_string(status)));
}

// The caller sets the size and depth of `target` beforehand; they are passed along and not read
// from the data.
void loadBuffer(const Blob& coded, Picture& target) {
  expectSuccess(fltLoadBuffer(coded.data(), static_cast<uint32_t>(coded.size()), target.bytes.data(), FMT_DETECT,
                              target.width, target.height, target.bitsPerPixel, nullptr, 0),
                "fltLoadBuffer");
}

size_t saveBuffer(const Picture& picture, const SaveSettings& settings, Blob& room) {
  // A negative height marks rows stored from the top down, as Picture keeps them.
  const ZokapBitmapInfoHeader header{.biSize = sizeof header,
                                     .biWidth = picture.width,
                                     .biHeight = -picture.height,
                                     .biPlanes = 1,
                                     .biBitCount = static_cast<uint16_t>(picture.bitsPerPixel)};
  // Goes in as the capacity of `room` and comes back as the number of bytes used.
  auto size = static_cast<uint32_t>(room.size());
  expectSuccess(
      fltSaveBuffer(picture.bytes.data(), &header, room.data(), &size, settings.factor, 0, settings.format, nullptr, 0),
      "fltSaveBuffer");
  return size;
}

Blob savedBuffer(const Picture& picture, const SaveSettings& settings) {
  Blob coded = roomToCode(picture);
  coded.resize(saveBuffer(picture, settings, coded));
  return coded;
}

void loadFile(const std::string& path, const Shape& shape, RowSink sink) {
  BitmapRecord bitmap = recordOf(shape);
  ImageInfoRecord info{.width = shape.width, .height = shape.height, .bitsPerPixel = shape.bitsPerPixel};
  LoadRequest request{.fileName = path.c_str(),
                      .bitmap = &bitmap,
                      .rowCallback = takeRows,
                      .userData = &sink,
                      .readBufferSize = READ_BUFFER_BYTES,
                      .info = &info};
  expectSuccess(fltLoad(&request), "fltLoad");
  // Frees a palette that the record may hold after the load; free accepts a null pointer.
  std::free(bitmap.palette);
}

void loadFile(const std::string& path, Picture& target) {
  loadFile(path, target, [&](int firstRow, int rowCount, const uint8_t* rows) {
    // One copy takes the whole band, padding included, because the record was given the same
    // stride as `target`.
    std::memcpy(target.row(firstRow), rows, rowCount * target.stride());
  });
}

void saveFile(const std::string& path, const Shape& shape, const SaveSettings& settings, RowSource source) {
  BitmapRecord bitmap = recordOf(shape);
  SaveRequest request{.fileName = path.c_str(),
                      .bitmap = &bitmap,
                      .bitsPerPixel = shape.bitsPerPixel,
                      .format = settings.format,
                      .hostValue1 = reinterpret_cast<uintptr_t>(&source),
                      .qualityFactor = settings.factor,
                      .prepareCallback = prepare,
                      .releaseCallback = release,
                      .getRowCallback = giveRow};
  request.passes = settings.passes;
  expectSuccess(fltSave(&request), "fltSave");
}

void saveFile(const std::string& path, const Picture& picture, const SaveSettings& settings) {
  saveFile(path, picture, settings, [&](int y, uint8_t* row) { std::memcpy(row, picture.row(y), picture.rowBytes()); });
}

}  // namespace zokap::bench
