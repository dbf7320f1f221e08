/*
 * Checks whether the pixels of a DIB can be decoded, then decodes them into a bitmap.
 * dibDecodePayload runs dibCheckPayload before it touches the record, and the decoders depend on
 * that: copyRows and the YUV decoder get a bare pointer without a length. What neededBytes answers
 * must therefore cover all that they read.
 */
#include "geometry/dib/payload.h"

#include <algorithm>
#include <cstring>

#include "bitmap/hooks.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "bitmap/storage.h"
#include "geometry/dib/bit_fields.h"
#include "geometry/dib/run_length.h"
#include "geometry/dib/yuv.h"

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
  // Run lengths have no size that follows from the dimensions, so none is demanded; the decoder
  // copes with data that ends early.
  if (isRunLength(header)) return 0;
  return isJpeg(header) ? header.imageSize : dibPlainBytes(header);
}

void copyRows(BitmapRecord* bitmap, const DibHeader& header, const uint8_t* rows) {
  // The source advances by the bitmap's line length, so that must equal the padded row that
  // dibPlainBytes counted.
  for (uint32_t y = 0; y < bmpHeight(bitmap); ++y, rows += bitmap->bytesPerLine) {
    const MutableBytes row(bmpRowAddress(bitmap, y), bitmap->bytesPerLine);
    std::memcpy(row.data(), rows, row.size());
    if (header.compression == BI_BITFIELDS) dibFixBitfields(header, row);
  }
}

Status decodePixels(BitmapRecord* bitmap, const DibHeader& header, Bytes payload) {
  if (isJpeg(header)) {
    if (!thrDibHook.dibHookDecodeJpeg) return ERR_UNSUPPORTED;
    // The hook gets the record before any storage is allocated for it. The image size passed on
    // has been held against the payload by dibCheckPayload.
    return thrDibHook.dibHookDecodeJpeg(payload.data(), bitmap, 0, 1, header.imageSize, 0, 0);
  }
  TRY_OK(bmpAllocate(bitmap, MEM_MEMORY));
  if (const YuvFormat* yuv = dibFindYuvFormat(header.compression)) {
    dibDecodeYuv(bitmap, *yuv, payload.data());
  } else if (isRunLength(header)) {
    dibDecodeRle(bitmap, payload.first(std::min<size_t>(payload.size(), header.imageSize)));
  } else {
    copyRows(bitmap, header, payload.data());
  }
  return STATUS_OK;
}

}  // namespace

Status dibCheckPayload(const DibHeader& header, size_t bytes) {
  // The order decides the error: a format that cannot be decoded is reported as such even when its
  // colour table is cut or its size impossible.
  if (!isSupported(header)) return ERR_UNSUPPORTED;
  if (header.isTableCut) return ERR_BAD_ARGUMENT;
  if (bmpCheckSize(header.width, header.height, bitmapDepth(header)) != STATUS_OK) return ERR_NO_MEMORY;
  return neededBytes(header).atMost(bytes) ? STATUS_OK : ERR_BAD_ARGUMENT;
}

Status dibDecodePayload(BitmapRecord* bitmap, const DibHeader& header, Bytes payload) {
  // A null payload counts as endless, so only the format, the table and the dimensions are tested.
  TRY_OK(dibCheckPayload(header, payload.data() ? payload.size() : SIZE_MAX));
  TRY_OK(bmpInit(bitmap, header.width, header.height, bitmapDepth(header)));
  if (!payload.data()) return STATUS_OK;

  Status result = dibSetPalette(bitmap, header);
  if (result == STATUS_OK) result = decodePixels(bitmap, header, payload);
  if (result != STATUS_OK) bmpFree(bitmap);
  // This runs after a failure too, and writes fields but no pixels. It sets the view from the sign
  // of the height, so the override for video frames has to follow it.
  dibSetAttributes(bitmap, header);
  // Video frames run from the top whatever the sign of their height.
  if (isJpeg(header) || dibFindYuvFormat(header.compression)) bitmap->viewPerspective = VP_TOP_LEFT;
  return result;
}

}  // namespace zokap
