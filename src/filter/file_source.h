// The common start of every export that reads an image file: the codec's read callback over an
// open file, and the choice of the kind of file by its first two bytes.
#pragma once

#include <cstdint>

#include "codec/context.h"

namespace zokap {

inline constexpr uint32_t DEFAULT_READ_BUFFER_SIZE = 1024;

// Reads for a context, which it must outlive. The file stays its opener's.
class FileSource {
 public:
  explicit FileSource(int32_t file, uint32_t readBufferSize = DEFAULT_READ_BUFFER_SIZE);

  // Makes the file the context's input and sets the kind of file and the page that the options
  // ask for. ERR_READ for a file of less than two bytes.
  Status doStartRead(CodecContext& ctx, const LoadOptions& options);

  // The same, and reads the headers; the callback sees their segments.
  Status doReadHeaders(CodecContext& ctx, const LoadOptions& options, MarkerCallback callback = {});

  // Whether a seek or a read of the host's has failed, which the end of the file does not do. What was read up to
  // then is sound, but what was not read is not known to be absent.
  bool callbackFailed() const { return callbackFailed_; }

 private:
  Status doFileRead(int32_t position, uint32_t wanted, Bytes& chunk);
  Status failed() {
    callbackFailed_ = true;
    return ERR_READ;
  }

  int32_t file_;
  uint32_t readBufferSize_;
  HeapArray<uint8_t> streamBuffer_;
  bool callbackFailed_ = false;
};

}  // namespace zokap
