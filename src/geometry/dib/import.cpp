#include "geometry/dib/import.h"

#include "bitmap/record.h"
#include "bitmap/storage.h"
#include "geometry/dib/bit_fields.h"
#include "geometry/dib/locked_block.h"
#include "geometry/dib/payload.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

bool isDibDepth(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Bit fields may have to be rewritten, which is not done to a block of the caller's.
bool servesAsStorage(const DibHeader& header, bool shared) {
  return header.compression == BI_RGB || (header.compression == BI_BITFIELDS && !shared);
}

// Everything but the hand-over of the block. Its pixels are touched only once nothing can fail.
Status describeRows(BitmapRecord* bitmap, DibHeader header, MutableBytes rows) {
  if (header.planes != 1 || !isDibDepth(header.bits)) return ERR_UNSUPPORTED;
  TRY_OK(dibCheckPayload(header, rows.size()));
  if (!std::in_range<uint32_t>(header.payloadOffset)) return ERR_NO_MEMORY;
  GlobalPtr<uint8_t> byteTable(bmpCreateByteTable());
  if (!byteTable) return ERR_NO_MEMORY;
  TRY_OK(bmpInit(bitmap, header.width, header.height, header.bits));
  TRY_OK(dibSetPalette(bitmap, header));

  // Only the plain header's resolution is taken; any other gets the screen's.
  if (header.size != DIB_INFO_HEADER_BYTES) header.xPixelsPerMeter = header.yPixelsPerMeter = 0;
  dibSetAttributes(bitmap, header);
  bitmap->byteTable = byteTable.release();
  bitmap->viewOffset = static_cast<uint32_t>(header.payloadOffset);
  if (header.compression == BI_BITFIELDS) dibFixBitfields(header, rows.first(bitmap->dataSize));
  return STATUS_OK;
}

Status readBlock(BitmapRecord* bitmap, platform::GlobalBlock dib, bool shared) {
  const LockedBlock block(dib);
  DibHeader header{};
  TRY_OK(dibReadHeader(block.bytes(), &header));
  const MutableBytes payload = block.bytes().subspan(header.payloadOffset);
  if (!servesAsStorage(header, shared)) return dibDecodePayload(bitmap, header, payload);

  TRY_OK(describeRows(bitmap, header, payload));
  bitmap->storageHandle = dib;
  bitmap->flags |= BMF_GLOBAL | BMF_MEMORY | BMF_ALLOCATED;
  if (shared) bitmap->flags |= BMF_CALLER_MEMORY;
  return STATUS_OK;
}

}  // namespace

// The record is filled aside and handed over whole, so that an import that fails leaves the caller's as it was. A
// failure leaves nothing in the copy that would need freeing.
Status dibToBitmapEx(BitmapRecord* bitmap, platform::GlobalBlock dib, bool shared) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  BitmapRecord record = *bitmap;
  TRY_OK(readBlock(&record, dib, shared));
  *bitmap = record;
  const bool isStorage = bmpHasFlag(bitmap, BMF_GLOBAL) && bitmap->storageHandle == dib;
  if (!shared && !isStorage) platform::freeBlock(dib);
  return STATUS_OK;
}

}  // namespace zokap
