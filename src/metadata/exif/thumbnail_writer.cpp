/*
 * Writes a thumbnail's TIFF directory and, directly behind it, the image data. One path first has
 * the caller's save function code a JPEG into memory, because the directory states its length; the
 * other plans strips, writes a directory that already holds their offsets and sizes, and then
 * converts and writes the pixels row by row. The offsets are computed in advance, so what follows
 * the directory must match byte for byte what it announced.
 */
#include "metadata/exif/thumbnail_writer.h"

#include <algorithm>

#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "colorres/row_conversion.h"
#include "metadata/exif/ifd_writer.h"
#include "metadata/exif/thumbnail_ycc.h"
#include "runtime/mem_stream.h"

namespace zokap {
namespace {

// Runs a whole save, callbacks included, with the thumbnail as its image and a memory stream as its file.
Status codeJpeg(const SaveRequest& request, SaveWorker saveJpeg, GlobalPtr<uint8_t>& block, Bytes& jpeg) {
  constexpr uint32_t FIRST_CAPACITY = 65535;
  // The nested save works on a copy, so the caller's request keeps its own name, bitmap and flags.
  // With `stamp` cleared, the thumbnail does not get a thumbnail in turn.
  SaveRequest nested = request;
  nested.fileName = "STAMP";
  nested.bitmap = request.stamp;
  nested.bitsPerPixel = THUMBNAIL_BITS;
  nested.format = FMT_JPEG_422;
  nested.passes = 0;
  nested.stamp = nullptr;
  nested.saveFlags |= SAVEF_NO_APP;

  block.reset(static_cast<uint8_t*>(gmemAlloc(FIRST_CAPACITY)));
  if (!block) return ERR_NO_MEMORY;
  MemStream stream;
  TRY_OK(memStreamBegin(stream, MSTREAM_GROW, block.get(), FIRST_CAPACITY));
  std::ignore = block.release();  // it may move as the stream grows
  const Status saved = saveJpeg(nested);
  jpeg = memStreamEnd(stream);
  // Ownership comes back whether or not the save succeeded. `jpeg` is only a view of this memory,
  // so the caller has to keep `block` until the bytes are written.
  block.reset(stream.buffer);
  return saved;
}

Status writeJpegThumbnail(TiffFile& file, const SaveRequest& request, SaveWorker saveJpeg) {
  constexpr size_t ENTRIES = 6;
  GlobalPtr<uint8_t> block;
  Bytes jpeg;
  TRY_OK(codeJpeg(request, saveJpeg, block, jpeg));

  IfdWriter ifd(file, ENTRIES);
  ifd.addShort(TAG_COMPRESSION, COMPRESSION_OLD_JPEG);
  ifd.addResolution(*request.stamp);
  // The stream starts where the directory's values end, so a value too long for its entry must be
  // added before the position is taken.
  ifd.addLong(TAG_JPEG_INTERCHANGE_FORMAT, ifd.position());
  ifd.addLong(TAG_JPEG_INTERCHANGE_LENGTH, static_cast<uint32_t>(jpeg.size()));
  TRY_OK(ifd.finish());
  return tifWrite(file, jpeg.data(), jpeg.size());
}

struct StripLayout {
  bool ycc = false;
  uint32_t rowBytes = 0;
  uint32_t rows = 0;
  uint32_t rowsPerStrip = 0;
};

Status planStrips(const BitmapRecord& thumbnail, bool ycc, StripLayout& layout) {
  constexpr uint32_t STRIP_SIZE = 32768;
  if (thumbnail.width <= 0 || thumbnail.height <= 0) return ERR_BAD_ARGUMENT;
  const CheckedSize rowBytes = thumbRowBytes(thumbnail.width, ycc);
  // This also keeps the width within a SHORT: at most 21845 pixels in RGB (65535 bytes) and 32766
  // in YCbCr (65532 bytes).
  if (!rowBytes.fits<uint16_t>()) return ERR_STAMP_TOO_LARGE;

  layout = {.ycc = ycc, .rowBytes = rowBytes.value<uint32_t>(), .rows = static_cast<uint32_t>(thumbnail.height)};
  // A thumbnail that would fit one strip gets a strip for each row instead.
  const uint32_t fitting = STRIP_SIZE / layout.rowBytes;
  // At 160 x 120 in RGB a row has 480 bytes and 68 rows fit, which gives strips of 68 and 52 rows.
  // At 160 x 60 all would fit, so there are 60 strips of one row. `fitting` is 0 when a row alone
  // exceeds 32768 bytes.
  layout.rowsPerStrip = fitting == 0 || fitting >= layout.rows ? 1 : fitting;
  return STATUS_OK;
}

// The two lists are the directory's last values, and the strips follow them.
Status addStripLists(IfdWriter& ifd, const StripLayout& layout) {
  const uint32_t strips = divideUp(layout.rows, layout.rowsPerStrip);
  const auto offsets = HeapArray<uint32_t>::uninitialised(strips);
  const auto sizes = HeapArray<uint32_t>::uninitialised(strips);
  if (!offsets || !sizes) return ERR_NO_MEMORY;

  const uint32_t listBytes = strips == 1 ? 0 : strips * uint32_t{sizeof(uint32_t)};  // one number stays in its entry
  // Neither list has been added yet, so the first strip begins behind both: two strips make lists
  // of 8 bytes each, and the pixels start 16 bytes past the position.
  uint32_t offset = ifd.position() + 2 * listBytes;
  for (uint32_t strip = 0; strip < strips; ++strip) {
    offsets[strip] = offset;
    sizes[strip] = std::min(layout.rowsPerStrip, layout.rows - strip * layout.rowsPerStrip) * layout.rowBytes;
    offset += sizes[strip];
  }
  ifd.add(tifNode(TAG_STRIP_OFFSETS, TIFF_LONG, strips, offsets.data()));
  ifd.add(tifNode(TAG_STRIP_BYTE_COUNTS, TIFF_LONG, strips, sizes.data()));
  return STATUS_OK;
}

Status writeStripDirectory(TiffFile& file, const BitmapRecord& thumbnail, const StripLayout& layout) {
  constexpr size_t RGB_ENTRIES = 13;
  constexpr size_t YCC_ENTRIES = 16;
  static constexpr uint16_t SAMPLE_BITS[THUMBNAIL_SAMPLES] = {8, 8, 8};

  // The entry count is given before the entries are, so whoever adds or drops one below must
  // change the constants too.
  IfdWriter ifd(file, layout.ycc ? YCC_ENTRIES : RGB_ENTRIES);
  ifd.addShort(TAG_IMAGE_WIDTH, thumbnail.width);
  ifd.addShort(TAG_IMAGE_LENGTH, thumbnail.height);
  ifd.add(tifNode(TAG_BITS_PER_SAMPLE, TIFF_SHORT, THUMBNAIL_SAMPLES, SAMPLE_BITS));
  ifd.addShort(TAG_COMPRESSION, COMPRESSION_NONE);
  ifd.addShort(TAG_PHOTOMETRIC, layout.ycc ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
  ifd.addShort(TAG_SAMPLES_PER_PIXEL, THUMBNAIL_SAMPLES);
  ifd.addShort(TAG_ROWS_PER_STRIP, layout.rowsPerStrip);
  ifd.addResolution(thumbnail);
  ifd.addShort(TAG_PLANAR_CONFIGURATION, PLANAR_CHUNKY);
  if (layout.ycc) {
    ifd.add(tifShortPairEntry(TAG_YCBCR_SUBSAMPLING, YCC_UNIT_PIXELS, 1));
    ifd.addYccRanges();
  }
  TRY_OK(addStripLists(ifd, layout));
  return ifd.finish();
}

Status writeRows(const TiffFile& file, BitmapRecord& thumbnail, const StripLayout& layout) {
  const auto width = static_cast<uint32_t>(thumbnail.width);
  // The padding matters for the conversion in place: a row of one pixel has 3 bytes as RGB but 4
  // as YCbCr.
  const auto row = HeapArray<uint8_t>::zeroed(paddedRowBytes(width, THUMBNAIL_BITS));
  if (!row) return ERR_NO_MEMORY;

  const BitmapLock lock(&thumbnail);
  for (uint32_t y = 0; y < layout.rows; ++y) {
    // The file has its top row first, so for a bottom-left bitmap of 120 rows, y = 0 reads row
    // 119.
    const uint32_t stored = thumbnail.viewPerspective == VP_BOTTOM_LEFT ? layout.rows - 1 - y : y;
    TRY_OK(bmpReadRowPart(&thumbnail, row.data(), stored, 0, width * THUMBNAIL_SAMPLES));
    // This has to precede the YCbCr conversion, which takes the first byte of a pixel for red.
    if (thumbnail.colorOrder != ORDER_RGB) {
      TRY_OK(crsConvertRowSimple(row.data(), width, THUMBNAIL_BITS, THUMBNAIL_BITS, ORDER_BGR, ORDER_RGB, nullptr,
                                 nullptr));
    }
    if (layout.ycc) thumbRgbToYcc422(row.data(), width);
    TRY_OK(tifWrite(file, row.data(), layout.rowBytes));
  }
  return STATUS_OK;
}

}  // namespace

Status thumbWrite(TiffFile& file, const SaveRequest& request, SaveWorker saveJpeg) {
  if ((request.saveFlags2 & SAVEF2_JPEG_STAMP) != 0) return writeJpegThumbnail(file, request, saveJpeg);
  StripLayout layout;
  // The plan comes before any output, so a size that it refuses leaves the file untouched.
  TRY_OK(planStrips(*request.stamp, (request.saveFlags2 & SAVEF2_YCC_STAMP) != 0, layout));
  TRY_OK(writeStripDirectory(file, *request.stamp, layout));
  return writeRows(file, *request.stamp, layout);
}

}  // namespace zokap
