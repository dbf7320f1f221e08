#include "metadata/iptc.h"

#include <algorithm>

#include "metadata/comment_tables.h"
#include "runtime/byte_reader.h"
#include "runtime/byte_writer.h"

namespace zokap {
namespace {

constexpr uint8_t TAG_MARKER = 0x1C;
constexpr uint8_t APPLICATION_RECORD = 2;
constexpr size_t DATASET_HEADER_SIZE = 5;
constexpr uint16_t EXTENDED_LENGTH = 0x8000;  // the other bits then give the size of the real length field
constexpr uint8_t RECORD_VERSION[] = {0, 4};

// Calls `visit(row, value)` for each of the host's values that suits its dataset. The record version is not the host's.
template <class Visit>
void forEachValue(const CommentTable* table, Visit visit) {
  for (const IptcDataset& row : iptcDatasets().subspan(1)) {
    for (ByteReader text(commentText(table, row.commentId)); !text.empty(); text.skip(sizeof IPTC_SEPARATOR)) {
      const Bytes rest = text.rest();
      const auto end = row.repeatable ? std::ranges::find(rest, IPTC_SEPARATOR) : rest.end();
      const Bytes value = text.take(static_cast<size_t>(end - rest.begin()));
      if (value.size() >= row.minLength && value.size() <= row.maxLength) visit(row, value);
    }
  }
}

void iptcWriteDataset(ByteWriter& block, const IptcDataset& row, Bytes value) {
  block.u8(TAG_MARKER);
  block.u8(APPLICATION_RECORD);
  block.u8(row.number);
  block.u16be(static_cast<uint32_t>(value.size()));
  block.bytes(value);
}

struct StoredDataset {
  uint8_t record = 0;
  uint8_t number = 0;
  Bytes value;
};

// A value that would pass the end of the block is cut there.
Status readDataset(ByteReader& block, StoredDataset& dataset) {
  if (!block.has(DATASET_HEADER_SIZE + 1) || block.u8() != TAG_MARKER) return ERR_BAD_COMMENT;
  dataset.record = block.u8();
  dataset.number = block.u8();
  uint32_t length = block.u16be();
  if ((length & EXTENDED_LENGTH) != 0) {
    if (length != (EXTENDED_LENGTH | sizeof length)) return ERR_UNSUPPORTED;
    if (!block.has(sizeof length + 1)) return ERR_BAD_COMMENT;
    length = block.u32be();
  }
  dataset.value = block.take(std::min<size_t>(length, block.remaining()));
  return STATUS_OK;
}

// Writers pad a block with zeros, some of them generously.
bool hasMoreDatasets(const ByteReader& block) {
  return block.has(DATASET_HEADER_SIZE + 1) &&
         std::ranges::any_of(block.rest(), [](uint8_t byte) { return byte != 0; });
}

// Joins values in `buffer`, or only measures them when it is null, as they would fit the host's buffer.
class JoinedValues {
 public:
  JoinedValues(const CommentRequest& request, uint8_t* buffer)
      : buffer_(buffer), capacity_(request.buffer ? request.bufferSize : SIZE_MAX) {}

  int32_t size() const { return static_cast<int32_t>(size_); }
  bool full() const { return size_ + sizeof IPTC_SEPARATOR >= capacity_; }

  // Only the first value may be added when full(). A later one that must be cut leaves the buffer's last byte free.
  void add(Bytes value) {
    if (started_) append({&IPTC_SEPARATOR, 1});
    const size_t room = capacity_ - size_;
    append(value.size() <= room ? value : value.first(started_ ? room - 1 : room));
    started_ = true;
  }

 private:
  void append(Bytes bytes) {
    if (buffer_) std::ranges::copy(bytes, buffer_ + size_);
    size_ += bytes.size();
  }

  uint8_t* buffer_;
  size_t capacity_;
  size_t size_ = 0;
  bool started_ = false;
};

int32_t joinDatasets(const CommentRequest& request, const IptcDataset& wanted, Bytes block, uint8_t* buffer) {
  ByteReader reader(block);
  JoinedValues values(request, buffer);
  do {
    StoredDataset dataset;
    TRY_OK(readDataset(reader, dataset));
    if (dataset.record != APPLICATION_RECORD || dataset.number != wanted.number) continue;
    values.add(dataset.value);
    if (!wanted.repeatable || values.full()) break;
  } while (hasMoreDatasets(reader));
  return values.size();
}

}  // namespace

Status iptcBuildBlock(const CommentTable* table, HeapArray<uint8_t>& block) {
  CheckedSize size = 0;
  forEachValue(table, [&](const IptcDataset&, Bytes value) { size += DATASET_HEADER_SIZE + value.size(); });
  if (size.atMost(0)) return STATUS_OK;
  size += DATASET_HEADER_SIZE + sizeof RECORD_VERSION;
  if (!size.atMost(IPTC_MAX_BLOCK_SIZE)) return ERR_BAD_ARGUMENT;

  block = HeapArray<uint8_t>::uninitialised(size);
  if (!block) return ERR_NO_MEMORY;
  ByteWriter writer(block.span());
  iptcWriteDataset(writer, iptcDatasets().front(), RECORD_VERSION);
  forEachValue(table, [&](const IptcDataset& row, Bytes value) { iptcWriteDataset(writer, row, value); });
  return STATUS_OK;
}

// The values are measured before any is copied, so that a block that turns out damaged behind them leaves the host's
// buffer as it was.
int32_t iptcFindDataset(const CommentRequest& request, Bytes block) {
  const IptcDataset* wanted = findIptcDataset(request.commentIndex);
  if (wanted == nullptr || block.empty()) return 0;
  const int32_t size = joinDatasets(request, *wanted, block, nullptr);
  if (size <= 0 || !request.buffer) return size;
  return joinDatasets(request, *wanted, block, static_cast<uint8_t*>(request.buffer));
}

}  // namespace zokap
