/*
 * Serves a thread's I/O calls from a buffer in memory. memStreamBegin sets up the stream and swaps
 * five callbacks into the thread's record, each with the stream's address as user data, so the
 * stream must outlive its time in force. The callbacks share the position, length and capacity
 * kept there. memStreamEnd reinstalls the displaced callbacks as they were, which is why nested
 * streams must end in reverse order.
 */
#include "runtime/mem_stream.h"

#include <algorithm>

#include "runtime/checked.h"
#include "runtime/memory.h"
#include "runtime/thread_record.h"

namespace zokap {
namespace {

constexpr uint32_t GROWTH_STEP = 32768;

MemStream& streamOf(void* userData) { return *static_cast<MemStream*>(userData); }

// A failure keeps the old block.
void resize(MemStream& stream, uint32_t capacity) {
  // A null buffer makes this a first allocation. The caller learns of a failure only from the
  // unchanged capacity.
  void* block = gmemRealloc(stream.buffer, capacity);
  if (!block) return;
  stream.buffer = static_cast<uint8_t*>(block);
  stream.capacity = capacity;
}

int32_t ZOKAP_CALL memStreamOpen(const char* /*name*/, int32_t oflag, int32_t /*pmode*/, void* userData) {
  MemStream& stream = streamOf(userData);
  stream.position = 0;
  if (oflag & IO_TRUNC) stream.length = 0;
  return MSTREAM_HANDLE;
}

int32_t ZOKAP_CALL memStreamRead(int32_t handle, void* buffer, uint32_t count, void* userData) {
  MemStream& stream = streamOf(userData);
  // The position test also protects the subtraction below from wrapping. At position == length the
  // read succeeds with 0 bytes; with length 100 and position 90, a request for 20 gives 10.
  if (!buffer || handle != MSTREAM_HANDLE || stream.position > stream.length) return -1;
  count = std::min(count, stream.length - stream.position);
  std::copy_n(stream.buffer + stream.position, count, static_cast<uint8_t*>(buffer));
  stream.position += count;
  return static_cast<int32_t>(count);
}

int32_t ZOKAP_CALL memStreamWrite(int32_t handle, const void* buffer, uint32_t count, void* userData) {
  MemStream& stream = streamOf(userData);
  // Summed as a CheckedSize because 32 bits could wrap: 4294967290 + 10 would come out as 4.
  const CheckedSize end = CheckedSize(stream.position) + count;
  if (!buffer || handle != MSTREAM_HANDLE || (stream.flags & MSTREAM_READ_ONLY) || !end.fits<int32_t>()) return -1;
  if ((stream.flags & MSTREAM_GROW) && !end.atMost(stream.capacity)) {
    // A write that ends at 40000 asks for 65536 bytes. The largest end, 2147483647, rounds up to
    // 2147483648, which still fits uint32_t.
    resize(stream, end.roundedUp(GROWTH_STEP).value<uint32_t>());
  }
  // Reached with a fixed buffer or after a failed growth. Past this test the zero fill stays
  // inside the buffer and `capacity - position` cannot wrap, so a write that only partly fits is
  // cut short.
  if (stream.position > stream.capacity) return -1;

  // As in a file, the gap that a seek left reads as zeros.
  if (stream.position > stream.length) std::fill(stream.buffer + stream.length, stream.buffer + stream.position, 0);
  count = std::min(count, stream.capacity - stream.position);
  std::copy_n(static_cast<const uint8_t*>(buffer), count, stream.buffer + stream.position);
  stream.position += count;
  stream.length = std::max(stream.length, stream.position);
  return static_cast<int32_t>(count);
}

// Any position may be sought; reads and writes refuse those beyond the data.
int32_t ZOKAP_CALL memStreamSeek(int32_t /*handle*/, int32_t offset, int32_t origin, void* userData) {
  MemStream& stream = streamOf(userData);
  if (origin < IO_SEEK_SET || origin > IO_SEEK_END) return -1;
  const uint32_t base = origin == IO_SEEK_SET ? 0 : origin == IO_SEEK_CUR ? stream.position : stream.length;
  // Unsigned wrapping does the subtraction: from a base of 100, an offset of -10 is added as
  // 4294967286 and gives 90.
  stream.position = base + static_cast<uint32_t>(offset);
  return static_cast<int32_t>(stream.position);
}

int32_t ZOKAP_CALL memStreamClose(int32_t handle, void* userData) {
  MemStream& stream = streamOf(userData);
  if (handle != MSTREAM_HANDLE) return -1;
  // If the cut fails, the larger block remains valid, so closing still succeeds. The stream stays
  // in force until memStreamEnd.
  if (stream.flags == (MSTREAM_GROW | MSTREAM_SHRINK) && stream.length < stream.capacity) resize(stream, stream.length);
  return 0;
}

}  // namespace

MemStream::~MemStream() { memStreamEnd(*this); }

Status memStreamBegin(MemStream& stream, uint32_t flags, void* buffer, uint32_t capacity) {
  // Beginning again would overwrite `displaced` and lose the thread's own callbacks.
  if (stream.inForce) return ERR_BAD_ARGUMENT;
  stream.buffer = static_cast<uint8_t*>(buffer);
  stream.capacity = buffer ? capacity : 0;
  stream.length = flags & MSTREAM_READ_ONLY ? stream.capacity : 0;
  stream.position = 0;
  stream.flags = flags;
  // Holds the stream's callbacks only until the swap, which leaves the thread's previous ones
  // here.
  stream.displaced = {{memStreamOpen, &stream},
                      {memStreamRead, &stream},
                      {memStreamWrite, &stream},
                      {memStreamSeek, &stream},
                      {memStreamClose, &stream}};
  stream.inForce = ioSwapCallbacks(stream.displaced);
  return stream.inForce ? STATUS_OK : ERR_NO_MEMORY;
}

Status memStreamBegin(MemStream& stream, Bytes data) {
  if (!std::in_range<int32_t>(data.size())) return ERR_BAD_ARGUMENT;
  // The flag keeps the bytes from being written.
  return memStreamBegin(stream, MSTREAM_READ_ONLY, const_cast<uint8_t*>(data.data()),
                        static_cast<uint32_t>(data.size()));
}

MutableBytes memStreamEnd(MemStream& stream) {
  // Clearing the flag makes a second end harmless, as when the destructor follows an explicit
  // call. It must run on the thread that began the stream, whose record is looked up here.
  if (std::exchange(stream.inForce, false)) ioInstall(*thrFindRecord(), stream.displaced);
  return {stream.buffer, stream.length};
}

}  // namespace zokap
