#include "geometry/dib/payload.h"

#include <algorithm>
#include <cstring>

#include "bitmap/hooks.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "bitmap/storage.h"
#include "geometry/dib/bit_fields.h"
#include "geometry/dib/yuv.h"
#include "runtime/byte_reader.h"

namespace zokap {
namespace {

bool isJpeg(const DibHeader& header) {
  const uint32_t code = header.compression;
  return code == fourCc("dmb1") || code == fourCc("MJPG") || code == fourCc("JPEG");
}

bool isRunLength(const DibHeader& header) { return header.compression == BI_RLE8 || header.compression == BI_RLE4; }

bool isSupported(const DibHeader& header) {
  if (const YuvFormat* yuv = dibFindYuvFormat(header.compression)) return dibYuvAccepts(*yuv, header);
  switch (header.compression) {
    case BI_RGB:
      return bmpIsValidDepth(header.bits);
    case BI_BITFIELDS:
      return header.bits == 16 || header.bits == 32;
    case BI_RLE8:
      return header.bits == 8;
    case BI_RLE4:
      return header.bits == 4;
    default:
      return isJpeg(header);
  }
}

// JPEG headers may leave the depth to the data.
int32_t bitmapDepth(const DibHeader& header) {
  return dibFindYuvFormat(header.compression) || !bmpIsValidDepth(header.bits) ? 24 : header.bits;
}

CheckedSize neededBytes(const DibHeader& header) {
  if (const YuvFormat* yuv = dibFindYuvFormat(header.compression)) return dibYuvBytes(*yuv, header);
  if (isRunLength(header)) return 0;
  return isJpeg(header) ? header.imageSize : dibPlainBytes(header);
}

// Paints BI_RLE8 or BI_RLE4 data onto a blank bitmap. Bytes beyond the end of the data read as 0.
template <int Bits>
class RunLengthDecoder {
 public:
  RunLengthDecoder(BitmapRecord* bitmap, Bytes data) : bitmap_(bitmap), data_(data) {}

  void run() {
    while (y_ < bmpHeight(bitmap_) && !data_.empty()) {
      const uint8_t count = data_.u8();
      const uint8_t value = data_.u8();
      if (count > 0) {
        paint(count, [&] { return value; });
      } else {
        escape(value);
      }
    }
  }

 private:
  enum Escape : uint8_t { END_OF_LINE, END_OF_BITMAP, DELTA };
  static constexpr uint32_t PIXELS_PER_BYTE = 8 / Bits;

  void escape(uint8_t code) {
    if (code == END_OF_LINE) {
      x_ = 0;
      ++y_;
    } else if (code == END_OF_BITMAP) {
      y_ = bmpHeight(bitmap_);
    } else if (code == DELTA) {
      x_ += data_.u8();
      y_ += data_.u8();
    } else {
      paint(code, [&] { return data_.u8(); });
      data_.skip(divideUp<uint32_t>(code, PIXELS_PER_BYTE) % 2);  // literal pixels fill whole words
    }
  }

  template <class NextByte>
  void paint(uint32_t count, NextByte nextByte) {
    uint8_t* row = bmpRowAddress(bitmap_, y_);
    const uint64_t rowEnd = uint64_t{bitmap_->bytesPerLine} * PIXELS_PER_BYTE;
    uint8_t byte = 0;
    for (uint32_t i = 0; i < count; ++i, ++x_) {
      if (i % PIXELS_PER_BYTE == 0) byte = nextByte();
      if (x_ < rowEnd) setSample<Bits>(row, static_cast<uint32_t>(x_), getSample<Bits>(&byte, i % PIXELS_PER_BYTE));
    }
  }

  BitmapRecord* bitmap_;
  ByteReader data_;
  uint64_t x_ = 0;  // too wide for any block to make it wrap
  uint32_t y_ = 0;
};

void copyRows(BitmapRecord* bitmap, const DibHeader& header, const uint8_t* rows) {
  for (uint32_t y = 0; y < bmpHeight(bitmap); ++y, rows += bitmap->bytesPerLine) {
    const MutableBytes row(bmpRowAddress(bitmap, y), bitmap->bytesPerLine);
    std::memcpy(row.data(), rows, row.size());
    if (header.compression == BI_BITFIELDS) dibFixBitfields(header, row);
  }
}

Status decodePixels(BitmapRecord* bitmap, const DibHeader& header, Bytes payload) {
  if (isJpeg(header)) {
    if (!thrDibHook.dibHookDecodeJpeg) return ERR_UNSUPPORTED;
    return thrDibHook.dibHookDecodeJpeg(payload.data(), bitmap, 0, 1, header.imageSize, 0, 0);
  }
  TRY_OK(bmpAllocate(bitmap, MEM_MEMORY));
  const Bytes declared = payload.first(std::min<size_t>(payload.size(), header.imageSize));
  if (const YuvFormat* yuv = dibFindYuvFormat(header.compression)) {
    dibDecodeYuv(bitmap, *yuv, payload.data());
  } else if (header.compression == BI_RLE8) {
    RunLengthDecoder<8>(bitmap, declared).run();
  } else if (header.compression == BI_RLE4) {
    RunLengthDecoder<4>(bitmap, declared).run();
  } else {
    copyRows(bitmap, header, payload.data());
  }
  return STATUS_OK;
}

}  // namespace

Status dibCheckPayload(const DibHeader& header, size_t bytes) {
  if (!isSupported(header)) return ERR_UNSUPPORTED;
  if (bmpCheckSize(header.width, header.height, bitmapDepth(header)) != STATUS_OK) return ERR_NO_MEMORY;
  return neededBytes(header).atMost(bytes) ? STATUS_OK : ERR_BAD_ARGUMENT;
}

Status dibDecodePayload(BitmapRecord* bitmap, const DibHeader& header, Bytes payload) {
  TRY_OK(dibCheckPayload(header, payload.data() ? payload.size() : SIZE_MAX));
  TRY_OK(bmpInit(bitmap, header.width, header.height, bitmapDepth(header)));
  if (!payload.data()) return STATUS_OK;

  Status result = dibSetPalette(bitmap, header);
  if (result == STATUS_OK) result = decodePixels(bitmap, header, payload);
  if (result != STATUS_OK) bmpFree(bitmap);
  dibSetAttributes(bitmap, header);
  // Video frames run from the top whatever the sign of their height.
  if (isJpeg(header) || dibFindYuvFormat(header.compression)) bitmap->viewPerspective = VP_TOP_LEFT;
  return result;
}

}  // namespace zokap
