#include "filter/save_segments.h"

#include "codec/formats.h"
#include "codec/framing/kelm_format.h"
#include "codec/markers/markers.h"
#include "filter/raw_stamp.h"
#include "filter/save.h"
#include "metadata/exif/exif_writer.h"
#include "runtime/mem_stream.h"

namespace zokap {
namespace {

bool isProprietaryFormat(int32_t format) { return isKelmFormat(format) || format == FMT_TIFF_KELM; }

// The bytes of palette and pixels that the format has room for.
size_t rawStampRoom(const SaveRequest& request) {
  constexpr size_t JFXX_FIELDS = 3;  // code, width and height
  if (!isProprietaryFormat(request.format)) return MAX_SEGMENT_BODY - JFXX_ID.size() - JFXX_FIELDS;
  // The header inside TIFF and the extended one find the payload by an offset, which has 16 bits.
  if (request.format == FMT_TIFF_KELM) return UINT16_MAX - KELM_TIFF_HEADER_SIZE - RawStamp::BLOCK_HEAD_SIZE;
  const bool extended = request.passes != 0;
  return extended ? UINT16_MAX - KELM_HEADER_SIZE - KELM_EXTENSION_SIZE - RawStamp::BLOCK_HEAD_SIZE : SIZE_MAX;
}

Status provideRawStamp(BitmapRecord& stamp, SegmentBlock& block) {
  TRY_OK(buildRawStampBlock(stamp, block.bytes));
  block.size = block.bytes.size();
  return STATUS_OK;
}

// A body that fits the stream yet not the segment is refused by the marker writer.
Status provideExifBody(SaveRequest& request, SegmentBlock& block) {
  constexpr uint32_t CAPACITY = 65535;
  block.bytes = HeapArray<uint8_t>::zeroed(CAPACITY);
  if (!block.bytes) return ERR_NO_MEMORY;
  MemStream stream;
  TRY_OK(memStreamBegin(stream, 0, block.bytes.data(), CAPACITY));
  TRY_OK(exifWriteApp1Payload(request, "DUMMY", doSave));
  block.size = memStreamEnd(stream).size();
  return STATUS_OK;
}

Status doSaveStampSegment(SaveRequest& request, int marker, SegmentBlock& block) {
  if (marker == MKR_APP1) return provideExifBody(request, block);
  return marker == MKR_APP0 && request.stamp ? provideRawStamp(*request.stamp, block) : STATUS_OK;
}

}  // namespace

Status checkRawStamp(const SaveRequest& request) {
  const bool noSegments = (request.saveFlags & SAVEF_NO_APP) != 0 && !isProprietaryFormat(request.format);
  if (!request.stamp || noSegments || isExifFormat(request.format)) return STATUS_CONTINUE;
  RawStamp stamp;
  TRY_OK(describeRawStamp(*request.stamp, stamp));
  return stamp.dataBytes() <= rawStampRoom(request) ? STATUS_CONTINUE : ERR_STAMP_TOO_LARGE;
}

Status SaveSegments::operator()(int marker, SegmentBlock& block) {
  status_ = doSaveStampSegment(request_, marker, block);
  return status_ == STATUS_OK ? STATUS_CONTINUE : ERR_WRITE;
}

}  // namespace zokap
