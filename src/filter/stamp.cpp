// fltGetStamp: searches a file's header segments for a thumbnail of any kind and makes a bitmap of it.
#include <algorithm>
#include <climits>

#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/storage.h"
#include "codec/markers/markers.h"
#include "filter/export.h"
#include "filter/file_source.h"
#include "filter/header_search.h"
#include "filter/info.h"
#include "filter/load.h"
#include "filter/raw_stamp.h"
#include "metadata/exif/exif_summary.h"
#include "metadata/exif/thumbnail_reader.h"
#include "runtime/byte_reader.h"
#include "runtime/mem_stream.h"

namespace zokap {
namespace {

int32_t ZOKAP_CALL doStampRow(ImageInfoRecord* /*info*/, BitmapRecord* bitmap, uint8_t* rows, uint32_t /*flags*/,
                              int32_t firstRow, int32_t rowCount, void* /*userData*/) {
  const int32_t count = std::min(rowCount, bitmap->height - firstRow);
  if (firstRow < 0 || count <= 0) return STATUS_OK;
  return bmpWriteRowPart(bitmap, rows, firstRow, 0, count * bitmap->bytesPerLine);
}

// T.81 codes each block of a picture in one bit at least, since the DC difference that begins it is a Huffman code,
// and each sample of a lossless picture likewise. A thumbnail that has more of them than its bytes have bits cannot be
// whole. The host learns a thumbnail's size only from the stamp, so such a one is passed over: without its data it
// would still cost its declared picture, which a progressive thumbnail puts out in full.
bool hasABitForEachBlock(const CodecContext& ctx, size_t bytes) {
  const Sampling& sampling = ctx.frame.sampling;
  const int side = ctx.has(CCF_LOSSLESS) ? 1 : BLOCK_SIDE;
  uint64_t blocks = 0;
  for (int c = 0; c < sampling.componentCount; ++c) {
    // The component's size (T.81 A.1.1) in blocks, or in samples.
    const auto [h, v] = sampling.factors[c];
    const int across = divideUp(ctx.image.imageWidth, side * (sampling.mcuWidth() / BLOCK_SIDE) / h);
    const int down = divideUp(ctx.image.imageHeight, side * (sampling.mcuHeight() / BLOCK_SIDE) / v);
    blocks += static_cast<uint64_t>(across) * static_cast<uint64_t>(down);
  }
  return blocks <= uint64_t{CHAR_BIT} * bytes;
}

// Progressive scans may walk the blocks of a thumbnail many times over. A whole thumbnail of a few scans walks no more
// units than this for each of its bytes; one that would walk more is passed over, as one without the bits for its
// blocks is, so that a stamp costs no more than a load of a file of its size.
constexpr uint64_t STAMP_UNITS_PER_BYTE = 64;

// Of the image in the memory stream that is in force, which holds `bytes`.
Status readInfo(const LoadOptions& options, size_t bytes, ImageInfoRecord& info) {
  FileSource source(MSTREAM_HANDLE);
  const ContextPtr ctx = ctxAlloc();
  if (!ctx) return ERR_NO_MEMORY;
  TRY(source.doReadHeaders(*ctx, options));
  if (!hasABitForEachBlock(*ctx, bytes)) return ERR_INVALID_FILE;
  doFillInfo(*ctx, info);
  return STATUS_OK;
}

// Decodes a thumbnail by an ordinary load, with a memory stream for its file. The load adds the grey palette.
Status doLoadStampJpeg(BitmapRecord& bitmap, Bytes data, const LoadOptions& options, uint32_t colorOrder) {
  MemStream stream;
  TRY_OK(memStreamBegin(stream, data));
  ImageInfoRecord info{};
  TRY_OK(readInfo(options, data.size(), info));
  if (info.colorOrder == ORDER_GRAY) return ERR_UNSUPPORTED_STAMP;  // more than 8 bits

  TRY_OK(bmpInit(&bitmap, info.width, info.height, info.bitsPerPixel));
  bitmap.viewPerspective = VP_TOP_LEFT;
  if (bitmap.bitsPerPixel == RawStamp::COLOR_BITS) bitmap.colorOrder = colorOrder;
  TRY_OK(bmpAllocate(&bitmap, MEM_MEMORY));

  LoadRequest load{};
  load.fileName = "LOADSTAMP";
  load.bitmap = &bitmap;
  load.rowCallback = doStampRow;
  load.options = options;
  load.info = &info;
  const Status loaded = doLoadWithin(load, STAMP_UNITS_PER_BYTE * data.size());
  return loaded < 0 ? loaded : STATUS_COMPLETE;
}

// Each of these builds the thumbnail of one kind of segment in `bitmap`. STATUS_COMPLETE ends the search, and after
// STATUS_OK a later thumbnail may take its place.

Status fromJfif(BitmapRecord& bitmap, ByteReader segment) {
  constexpr uint16_t BGR_VERSION = 0x0101;  // thumbnails of this version alone are taken as blue first
  constexpr size_t DENSITY_SIZE = 5;
  const uint32_t order = segment.u16be() == BGR_VERSION ? ORDER_BGR : ORDER_RGB;
  segment.skip(DENSITY_SIZE);
  const RawStamp stamp{.width = segment.u8(), .height = segment.u8(), .colorOrder = order};
  return doStampFromPixels(bitmap, stamp, segment.rest());
}

Status fromJfxx(BitmapRecord& bitmap, ByteReader segment, const LoadOptions& options) {
  const uint8_t code = segment.u8();
  if (code == JFXX_JPEG) return doLoadStampJpeg(bitmap, segment.rest(), options, ORDER_BGR);
  if (code != JFXX_PALETTE && code != JFXX_RGB) return ERR_NO_STAMP;
  const uint32_t bits = code == JFXX_RGB ? RawStamp::COLOR_BITS : RawStamp::INDEXED_BITS;
  const RawStamp stamp{.width = segment.u8(), .height = segment.u8(), .bits = bits};
  return doStampFromPixels(bitmap, stamp, segment.rest());
}

Status fromStampBlock(BitmapRecord& bitmap, ByteReader block) {
  const RawStamp stamp{.width = block.u8(), .height = block.u8(), .bits = block.u8()};
  return doStampFromPixels(bitmap, stamp, block.rest());
}

Status fromExif(BitmapRecord& bitmap, Bytes tiff, LoadOptions options) {
  constexpr int32_t THUMBNAIL_PAGE = 2;
  options.pageNumber = THUMBNAIL_PAGE;
  const ExifThumbnail kind = exifReadResolution(tiff).thumbnail;
  if (kind == ExifThumbnail::None) return ERR_NO_STAMP;
  if (kind == ExifThumbnail::Jpeg) return doLoadStampJpeg(bitmap, tiff, options, ORDER_BGR);
  MemStream stream;
  TRY_OK(memStreamBegin(stream, tiff));
  return thumbLoad("DUMMY", bitmap);
}

// The JPEG reader finds the thumbnail by its search for SOI. Older segments, which are told by their lack of the
// global angle, have red and blue exchanged in it.
Status fromPhotoshop(BitmapRecord& bitmap, Bytes body, const LoadOptions& options) {
  const bool usualOrder = doFindPhotoshopResource(body, PHOTOSHOP_GLOBAL_ANGLE) || ByteReader(body).startsWith(JFXX_ID);
  return doLoadStampJpeg(bitmap, body, options, usualOrder ? ORDER_BGR : ORDER_RGB);
}

Status fromSegment(BitmapRecord& bitmap, int marker, Bytes body, const LoadOptions& options) {
  ByteReader segment(body);
  if (marker == MKR_APP0 && segment.consume(JFIF_ID)) return fromJfif(bitmap, segment);
  if (marker == MKR_APP0 && segment.consume(JFXX_ID)) return fromJfxx(bitmap, segment, options);
  if (marker == MKR_RAW_STAMP) return fromStampBlock(bitmap, segment);
  if (marker == MKR_APP13) return fromPhotoshop(bitmap, body, options);
  return fromExif(bitmap, exifDataOf(marker, body), options);
}

// Builds aside, so that a thumbnail that fails costs neither an earlier one nor the search for a later one.
Status doStampMarker(DraftBitmap& stamp, int marker, Bytes body, LoadOptions options) {
  options.flags &= ~uint32_t{LOADF_IFD_OFFSET};  // an offset in the file means nothing inside a segment
  DraftBitmap candidate;
  const Status built = fromSegment(*candidate.get(), marker, body, options);
  if (built == ERR_NO_MEMORY || built == ERR_CONVERTER_MEMORY) return ERR_NO_MEMORY;
  if (built < 0) return STATUS_CONTINUE;
  candidate.replace(stamp.get());
  return built == STATUS_COMPLETE ? STATUS_COMPLETE : STATUS_CONTINUE;
}

Status doGetStamp(const StampRequest& request) {
  if (!request.stampBitmap) return ERR_BAD_ARGUMENT;
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  request.stampBitmap->flags &= ~uint32_t{BMF_ALLOCATED};

  DraftBitmap stamp;
  Density density;
  auto search = [&](int marker, Bytes body) { return doStampMarker(stamp, marker, body, request.options); };
  // Of the codes of reading, this export answers only ERR_NO_MEMORY: a search that a failed read cut short finds no
  // stamp.
  const Status searched = searchHeaders(file.handle(), request.options, MarkerCallback::to(search), &density);
  TRY(searched == ERR_READ ? STATUS_CONTINUE : searched);
  if (!bmpIsAllocated(stamp.get())) return ERR_NO_STAMP;
  copyResolution(density, *stamp.get());
  stamp.moveTo(request.stampBitmap);
  return STATUS_OK;
}

}  // namespace
}  // namespace zokap

int32_t ZOKAP_CALL fltGetStamp(StampRequest* request) { return zokap::runExport(request, zokap::doGetStamp); }
