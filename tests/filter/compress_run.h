// The three compress-buffer exports for tests: one run over a picture, step by step or all at once.
#pragma once

#include "filter/buffers.h"

namespace zokap::test {

enum FormatIndex : uint32_t { KELM = 0, JPEG_444 = 1, JPEG_420 = 3, JPEG_422 = 5 };

class CompressRun {
 public:
  CompressRun(const Picture& picture, uint32_t formatIndex, int32_t factor, int rowsPerCall, uint32_t outputSize = 100)
      : bitmap(picture.record()), picture_(picture), rowsPerCall_(rowsPerCall), output_(outputSize) {
    request = {.bitmap = &bitmap,
               .outputCallback = receive,
               .bytesPerCall = uint32_t(rowsPerCall * rowBytes()),
               .outputSize = outputSize,
               .outputBuffer = output_.data(),
               .formatIndex = formatIndex,
               .qualityFactor = factor,
               .userData = this};
  }

  int32_t start() { return fltStartCompressBuffer(&request); }

  // Each block is gone as soon as the call returns.
  int32_t nextBlock() {
    Blob block(request.bytesPerCall);
    for (int i = 0; i < rowsPerCall_ && nextRow_ < picture_.height; ++i) {
      std::copy_n(picture_.row(nextRow_++), rowBytes(), &block[i * rowBytes()]);
    }
    CompressRowsRequest rows{.rows = block.data(), .compressContext = request.compressContext};
    return fltCompressBuffer(&rows);
  }

  int32_t end() const {
    CompressEndRequest last{.compressContext = request.compressContext};
    return fltEndCompressBuffer(&last);
  }

  // The first answer that is not STATUS_OK, if any.
  int32_t all() {
    int32_t status = start();
    if (status != STATUS_OK) return status;
    while (status == STATUS_OK && nextRow_ < picture_.height) status = nextBlock();
    const int32_t last = end();
    return status == STATUS_OK ? last : status;
  }

  BitmapRecord bitmap;
  CompressBufferRequest request{};
  std::function<int32_t()> answer;  // of the output callback
  Blob stream;
  std::vector<uint32_t> lengths;

 private:
  static int32_t ZOKAP_CALL receive(BitmapRecord* /*bitmap*/, uint8_t* data, uint32_t length, void* userData) {
    auto& run = *static_cast<CompressRun*>(userData);
    run.stream.insert(run.stream.end(), data, data + length);
    run.lengths.push_back(length);
    return run.answer ? run.answer() : STATUS_OK;
  }

  size_t rowBytes() const { return picture_.width * picture_.bits / 8; }

  Picture picture_;
  int rowsPerCall_;
  int nextRow_ = 0;
  GuardedBlock output_;
};

}  // namespace zokap::test
