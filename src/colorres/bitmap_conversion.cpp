/*
 * Converts a bitmap row by row into a target record, either by dithering or by direct pixel
 * conversion. A run describes the target, creates its palette if the depth has one, prepares the
 * path which that palette calls for, and only then allocates storage and converts. One buffer
 * carries each row through reading, conversion and clearing of the padding to the callback and the
 * storage. The entry function works from a copy of the source record, which lets a conversion in
 * place put the original back on failure.
 */
#include "colorres/bitmap_conversion.h"

#include <algorithm>

#include "bitmap/copy.h"
#include "bitmap/hooks.h"
#include "bitmap/progress.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "bitmap/storage.h"
#include "colorres/destination_palette.h"
#include "colorres/dither.h"
#include "colorres/pixel_formats.h"
#include "colorres/row_conversion.h"

namespace zokap {
namespace {

// Where converted rows go.
struct RowSink {
  // False when there is no destination record: the target then gets no storage, and the rows reach
  // only the callback.
  bool stores;
  CrsRowCallback callback;
  void* userData;
};

// Fills `target`, whose earlier contents do not matter, from `source`. Freeing either is the caller's business.
class BitmapConversion {
 public:
  BitmapConversion(BitmapRecord& source, BitmapRecord& target) : source_(source), target_(target) {}

  Status run(const PaletteRequest& request, const RowSink& sink) {
    TRY_OK(describeTarget(request));
    if (isPaletteDepth(request.bits)) TRY_OK(createPalette(request));
    // Depths without a palette never dither, as only createPalette() sets the flag.
    TRY_OK(dithers_ ? prepareDithering(request) : prepareRowConverter());
    // Storage comes after both preparations, so a request they refuse costs no pixel memory.
    if (sink.stores) TRY_OK(bmpAllocate(&target_, MEM_MEMORY));
    TRY_OK(bmpCopyAttributes(&target_, &source_));
    return convertRows(sink);
  }

  // Lets the caller tell a stop by progress from any other failure, since only the former may
  // leave a partly filled destination.
  bool wasStoppedByProgress() const { return stoppedByProgress_; }

 private:
  Status describeTarget(const PaletteRequest& request);
  Status createPalette(const PaletteRequest& request);
  Status prepareDithering(const PaletteRequest& request);
  Status prepareRowConverter();
  Status convertRows(const RowSink& sink);
  Status convertRow(uint32_t y, uint8_t* row);
  Status heedProgress(Status answer);

  BitmapRecord& source_;
  BitmapRecord& target_;
  DestinationPalette palette_;
  bool dithers_ = false;
  DitherContext dither_;
  // A member rather than a local, because the span given to the converter points into it and rows
  // are converted after the preparation has returned.
  PaletteQuads sourcePalette_{};
  RowConverter converter_;
  bool stoppedByProgress_ = false;
};

// The buffer still holds bits of the source behind the converted pixels.
void clearPadding(uint8_t* row, const BitmapRecord& format) {
  const uint32_t width = bmpWidth(&format);
  uint8_t* padding = row + bmpPixelBytes(format.bitsPerPixel, width);
  // A last byte that is only partly used keeps its pixel bits. Ten pixels of 1 bit use 2 bits of
  // the second byte, from the top, so the mask is 0xC0. At 12 bits the half byte in use is the low
  // one, hence 0x0F.
  if (const uint32_t usedBits = bmpPixelBitOffset(format.bitsPerPixel, width); usedBits != 0) {
    *padding++ &= format.bitsPerPixel == 12 ? 0x0F : 0xFF << (8 - usedBits);
  }
  // Stops at the line length of the target, though the buffer may be longer when the source has
  // the wider line.
  std::fill(padding, row + format.bytesPerLine, 0);
}

Status BitmapConversion::describeTarget(const PaletteRequest& request) {
  // The depth is valid and the sizes are positive, so only their product can be at fault.
  if (bmpInit(&target_, source_.width, source_.height, static_cast<int32_t>(request.bits)) != STATUS_OK) {
    return ERR_NO_MEMORY;
  }
  target_.viewPerspective = source_.viewPerspective;
  target_.xResolution = source_.xResolution;
  target_.yResolution = source_.yResolution;
  ignore(thrCallHook(thrHookTable.bmpHookCopySideRecord, &target_, &source_, 0, 0));  // the pixels do not depend on it

  if (isPaletteDepth(request.bits)) return STATUS_OK;
  // Grey is tested first, so CRSB_BGR has no effect beside CRSB_GRAY.
  if ((request.flags & CRSB_GRAY) != 0) {
    target_.colorOrder = ORDER_GRAY;
    bmpResetBitRange(&target_);
  } else {
    target_.colorOrder = (request.flags & CRSB_BGR) != 0 ? ORDER_BGR : ORDER_RGB;
  }
  return STATUS_OK;
}

Status BitmapConversion::createPalette(const PaletteRequest& request) {
  TRY_OK(crsChoosePalette(source_, request, palette_));
  // An exact palette lets the direct converter do the work; any other needs dithering.
  dithers_ = !palette_.isExact;
  target_.colorCount = palette_.colorCount;
  target_.palette = palCreate(palette_.entries.data(), palette_.colorCount);
  return target_.palette ? STATUS_OK : ERR_NO_MEMORY;
}

Status BitmapConversion::prepareDithering(const PaletteRequest& request) {
  return dithPrepare(dither_, source_,
                     {.palette = palette_.entries.data(),
                      .colorCount = palette_.colorCount,
                      .bits = request.bits,
                      .table = palette_.table,
                      .method = crsDitherMethod(request.flags)});
}

Status BitmapConversion::prepareRowConverter() {
  TRY_OK(crsCheckGrayRange(source_));
  const uint32_t depth = bmpBits(&source_);
  const bool isGray = source_.colorOrder == ORDER_GRAY;
  std::span<const RGBQUAD> colors;
  if (isGray) colors = bmpGrayTable(&source_);
  if (isPaletteDepth(depth)) {
    if (!colors.data()) colors = sourcePalette_ = crsPaletteOf(source_);
    // A stored pixel can hold any value of its depth, so the table must cover them all: 256
    // entries at 8 bits. A shorter grey table is refused.
    if (colors.size() < 1U << depth) return ERR_BAD_ARGUMENT;
  }

  return converter_.prepare({
      .source = {depth, source_.colorOrder, colors.data()},
      .destination = {bmpBits(&target_), target_.colorOrder, palette_.entries.data()},
      .flags = isGray ? CRS_SRC_WINDOW : 0,
      .lowBit = source_.lowBit,
      .highBit = source_.highBit,
      .destinationColors = palette_.colorCount,
  });
}

Status BitmapConversion::convertRows(const RowSink& sink) {
  // Rows are converted in place, so the buffer must hold the longer of the two line lengths.
  const auto row = HeapArray<uint8_t>::zeroed(std::max(source_.bytesPerLine, target_.bytesPerLine));
  if (!row) return ERR_NO_MEMORY;
  const BitmapLock sourceLock(&source_);
  const uint32_t height = bmpHeight(&source_);

  Progress progress(height);
  TRY_OK(heedProgress(progress.begin()));
  for (uint32_t y = 0; y < height; ++y) {
    TRY_OK(convertRow(y, row.data()));
    clearPadding(row.data(), target_);
    // The callback runs before the row is stored, so changes it makes to the row reach the
    // destination too. Its refusal does not count as a stop by progress, and the destination is
    // then freed.
    if (sink.callback) TRY_OK(sink.callback(&target_, row.data(), 1, sink.userData));
    if (sink.stores) TRY_OK(bmpWriteRow(&target_, row.data(), y));
    TRY_OK(heedProgress(progress.advance()));
  }
  return STATUS_OK;
}

Status BitmapConversion::convertRow(uint32_t y, uint8_t* row) {
  // Shortcut that converts straight from the source's memory and saves the copy into the buffer.
  // The dithering flag is tested before the converter, which is not prepared when dithering.
  if (const uint8_t* stored = bmpRowAddress(&source_, y); stored && !dithers_ && converter_.makesGrayFrom24()) {
    converter_.grayFrom24(stored, row, bmpWidth(&source_));
    return STATUS_OK;
  }
  TRY_OK(bmpReadRow(&source_, row, y));
  if (dithers_) {
    dithNextRow(dither_, row, row);
  } else {
    converter_.convert(row, bmpWidth(&source_));
  }
  return STATUS_OK;
}

// Wraps only the answers of the progress object. Since the first failure ends the run, the flag
// tells at the end whether progress was the cause.
Status BitmapConversion::heedProgress(Status answer) {
  stoppedByProgress_ = answer != STATUS_OK;
  return answer;
}

}  // namespace

Status crsConvertBitmap(BitmapRecord* source, BitmapRecord* destination, int32_t bits, uint32_t flags, RGBQUAD* quads,
                        uint32_t colorCount, PaletteHandle palette, CrsRowCallback callback, void* userData) {
  PaletteRequest request{static_cast<uint32_t>(bits), flags, quads, colorCount, palette};
  if (!bmpIsAllocated(source) || source->width <= 0 || source->height <= 0) return ERR_BAD_ARGUMENT;
  if (!request.isValid()) return ERR_BAD_ARGUMENT;

  // An optimized palette deals its colours out to a copy of the caller's entries, which they take only when the
  // destination does, so that a conversion that fails leaves them as they were.
  const uint32_t quadCount = quads && isPaletteDepth(request.bits) ? request.entryCount() : 0;
  PaletteQuads entries{};
  std::copy_n(quads, quadCount, entries.begin());
  // With no entries to copy, the request keeps the caller's pointer as it came.
  if (quadCount > 0) request.quads = entries.data();

  // The callback sees the caller's own record, so in place it is the original that steps aside.
  BitmapRecord original = *source;
  BitmapRecord privateTarget{};
  // In place, the target is the caller's own record, and `original` alone then still knows the old
  // storage.
  BitmapRecord& target = destination ? *destination : privateTarget;
  BitmapConversion conversion(original, target);
  const Status status = conversion.run(request, {destination != nullptr, callback, userData});

  const bool inPlace = destination == source;
  const bool keepsTarget = destination && (status == STATUS_OK || (conversion.wasStoppedByProgress() && !inPlace));
  // The first condition also covers success without a destination, where the target is not kept
  // but the palette is still handed back.
  if (status == STATUS_OK || keepsTarget) std::copy_n(entries.begin(), quadCount, quads);
  // Must come before the original is put back below: in place, both use the same record, and
  // freeing it afterwards would release the source's own pixels.
  if (!keepsTarget) bmpFree(&target);
  // The old storage goes only now that the new one is sure to stay.
  if (inPlace && keepsTarget) bmpFree(&original);
  if (inPlace && !keepsTarget) *source = original;
  return status;
}

}  // namespace zokap
