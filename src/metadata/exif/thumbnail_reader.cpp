#include "metadata/exif/thumbnail_reader.h"

#include <algorithm>

#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/storage.h"
#include "metadata/exif/thumbnail_directory.h"
#include "runtime/io.h"

namespace zokap {
namespace {

// The strips or tiles as one run of bytes. A row may begin in one strip and end in the next.
class StripStream {
 public:
  // The size of an only strip is not held against it, and chunky data without sizes is all at the first offset.
  StripStream(const TiffFile& file, const ThumbIfdInfo& info)
      : file_(file),
        info_(info),
        contiguous_(info.stripOffsets.size() == 1 || (!info.stripByteCounts && !info.planar)) {}

  Status read(MutableBytes bytes) {
    while (!bytes.empty()) {
      while (left_ == 0) TRY_OK(openNextStrip());
      const MutableBytes piece = bytes.first(std::min(bytes.size(), left_));
      TRY_OK(tifRead(file_, piece.data(), piece.size()));
      left_ -= piece.size();
      bytes = bytes.subspan(piece.size());
    }
    return STATUS_OK;
  }

  // Ends a tile or a plane, after which `padding` bytes are of no use. The next one has a strip of its own, if any.
  Status endBlock(uint64_t padding) {
    if (!contiguous_) {
      left_ = 0;
      return STATUS_OK;
    }
    uint32_t position = 0;
    TRY_OK(tifTell(file_, position));
    return tifSeek(file_, std::min<uint64_t>(position + padding, file_.fileSize));
  }

 private:
  uint32_t sizeOf(size_t strip) const {
    if (contiguous_) return file_.fileSize;
    if (!info_.stripByteCounts) return info_.width * info_.height;  // a whole plane
    return strip < info_.stripByteCounts.size() ? info_.stripByteCounts[strip] : 0;
  }

  Status openNextStrip() {
    if (next_ == info_.stripOffsets.size() || info_.stripOffsets[next_] == 0) return ERR_READ;
    left_ = sizeOf(next_);
    return tifSeek(file_, info_.stripOffsets[next_++]);
  }

  const TiffFile& file_;
  const ThumbIfdInfo& info_;
  bool contiguous_;
  size_t next_ = 0;
  size_t left_ = 0;  // bytes of the current strip
};

uint32_t planeCount(const ThumbIfdInfo& info) { return info.planar ? THUMBNAIL_SAMPLES : 1; }
CheckedSize storedRowBytes(const ThumbIfdInfo& info) {
  return info.planar ? CheckedSize(info.tileWidth) : thumbRowBytes(info.tileWidth, info.ycc);
}

// Bounds every size that follows by the size of the segment.
bool pixelsFit(const TiffFile& file, const ThumbIfdInfo& info) {
  const uint32_t tilesAcross = divideUp(info.width, info.tileWidth);
  return (storedRowBytes(info) * tilesAcross * info.height * planeCount(info)).atMost(file.fileSize);
}

// Puts a row of one plane between the samples of the other two.
void thumbInterleavePlanes(Bytes row, uint32_t plane, uint8_t* pixels) {
  for (size_t x = 0; x < row.size(); ++x) pixels[x * THUMBNAIL_SAMPLES + plane] = row[x];
}

// Gathers the stored rows into RGB rows that lie `stride` bytes apart.
class PixelReader {
 public:
  PixelReader(const TiffFile& file, const ThumbIfdInfo& info, size_t stride)
      : info_(info),
        strips_(file, info),
        stride_(stride),
        pixels_(HeapArray<uint8_t>::zeroed(CheckedSize(stride) * info.height)),
        row_(HeapArray<uint8_t>::uninitialised(CheckedSize(info.tileWidth).roundedUp(YCC_UNIT_PIXELS) *
                                               THUMBNAIL_SAMPLES)),
        stored_(storedRowBytes(info).value()) {
    thumbBuildYccTables(info.encoding, tables_);
  }

  const uint8_t* pixels() const { return pixels_.data(); }

  Status readImage() {
    if (!pixels_ || !row_) return ERR_NO_MEMORY;
    for (uint32_t plane = 0; plane < planeCount(info_); ++plane) {
      TRY_OK(info_.tileWidth == info_.width ? readBlock(plane, 0, 0, info_.height) : readTiles(plane));
    }
    return STATUS_OK;
  }

 private:
  Status readTiles(uint32_t plane) {
    for (uint32_t top = 0; top < info_.height; top += std::min(info_.rowsPerStrip, info_.height)) {
      for (uint32_t left = 0; left < info_.width; left += info_.tileWidth) {
        TRY_OK(readBlock(plane, left, top, info_.rowsPerStrip));
      }
    }
    return STATUS_OK;
  }

  // A tile, or all the strips of a plane. Whatever passes the image's edges is dropped.
  Status readBlock(uint32_t plane, uint32_t left, uint32_t top, uint32_t storedRows) {
    const uint32_t rows = std::min(storedRows, info_.height - top);
    const uint32_t columns = std::min(info_.tileWidth, info_.width - left);
    for (uint32_t y = top; y < top + rows; ++y) {
      TRY_OK(strips_.read({row_.data(), stored_}));
      if (info_.ycc) thumbYccToRgb(row_.data(), columns, tables_);
      placeRow(&pixels_[y * stride_ + left * THUMBNAIL_SAMPLES], plane, columns);
    }
    return strips_.endBlock(uint64_t{storedRows - rows} * stored_);
  }

  void placeRow(uint8_t* target, uint32_t plane, uint32_t columns) const {
    if (info_.planar) {
      thumbInterleavePlanes(row_.span().first(columns), plane, target);
    } else {
      std::copy_n(row_.data(), columns * THUMBNAIL_SAMPLES, target);
    }
  }

  const ThumbIfdInfo& info_;
  StripStream strips_;
  size_t stride_;
  HeapArray<uint8_t> pixels_;
  HeapArray<uint8_t> row_;
  size_t stored_;  // bytes of a row in the file
  YccTables tables_;
};

Status loadCurrentDirectory(const TiffFile& file, BitmapRecord& bitmap) {
  ThumbIfdInfo info;
  TRY_OK(tifParseIfd(file, info));
  if (!pixelsFit(file, info)) return ERR_UNSUPPORTED_STAMP;

  DraftBitmap draft;
  TRY_OK(bmpCreate(draft.get(), MEM_MEMORY, static_cast<int32_t>(info.width), static_cast<int32_t>(info.height),
                   THUMBNAIL_BITS, ORDER_RGB, nullptr, VP_TOP_LEFT));
  draft->xResolution = info.xResolution;
  draft->yResolution = info.yResolution;
  PixelReader reader(file, info, draft->bytesPerLine);
  TRY_OK(reader.readImage());
  TRY_OK(bmpWriteRowPart(draft.get(), reader.pixels(), 0, 0, draft->dataSize));
  draft.moveTo(&bitmap);
  return STATUS_OK;
}

}  // namespace

Status thumbLoad(const char* name, BitmapRecord& bitmap) {
  if (!name) return ERR_NO_FILE_NAME;
  const File stream = File::openForRead(name);
  if (!stream) return ERR_FILE_OPEN;
  TiffFile file{.handle = stream.handle()};
  TRY_OK(tifOpenHeader(file));
  if (tifNextIfd(file, file.fileSize) != STATUS_OK) return ERR_NO_STAMP;
  const Status loaded = loadCurrentDirectory(file, bitmap);
  return loaded == ERR_READ || loaded == ERR_SEEK ? ERR_UNSUPPORTED_STAMP : loaded;
}

}  // namespace zokap
