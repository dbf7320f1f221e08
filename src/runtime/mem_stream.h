// Memory streams make a buffer look like a file: while one is in force, all I/O of its thread acts on the buffer,
// whatever name is opened. That is how a thumbnail or an Exif segment takes the same road as a file. Streams nest like
// brackets.
#pragma once

#include "runtime/bytes.h"
#include "runtime/io.h"
#include "runtime/status.h"

namespace zokap {

enum : uint32_t {
  MSTREAM_GROW = 0x1,       // the buffer is a global block, or null, and grows as it is written
  MSTREAM_SHRINK = 0x2,     // with MSTREAM_GROW: closing cuts the block to the data
  MSTREAM_READ_ONLY = 0x4,  // the whole buffer is data, and writes fail
};

// The handle of every memory stream; it needs no open.
inline constexpr int32_t MSTREAM_HANDLE = 5;

// A stream ends at the latest with its scope. It never frees the buffer, not even one that it grew.
struct MemStream {
  MemStream() = default;
  MemStream(const MemStream&) = delete;
  MemStream& operator=(const MemStream&) = delete;
  ~MemStream();

  uint8_t* buffer = nullptr;
  uint32_t capacity = 0;
  uint32_t length = 0;  // bytes of data
  uint32_t position = 0;
  uint32_t flags = 0;
  bool inForce = false;
  IoCallbacks displaced;  // the thread's own, while the stream is in force
};

// STATUS_OK, or ERR_NO_MEMORY when the thread has no record.
Status memStreamBegin(MemStream& stream, uint32_t flags, void* buffer, uint32_t capacity);
// The same for a read-only stream.
Status memStreamBegin(MemStream& stream, Bytes data);
// Puts the thread's callbacks back and answers the data, which may have moved as the stream grew.
MutableBytes memStreamEnd(MemStream& stream);

}  // namespace zokap
