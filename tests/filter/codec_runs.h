// Codings and decodings that drive the codec itself, for the settings that no export offers. Change `ctx`, then run.
#pragma once

#include "codec/control/control.h"
#include "filter/support.h"

namespace zokap::test {

class Encoding {
 public:
  Encoding(Picture picture, const SaveParams& params);
  Encoding(const Encoding&) = delete;
  Encoding& operator=(const Encoding&) = delete;

  Status run();

  ContextPtr ctx = ctxAlloc();
  Blob file;

 private:
  Status write(int32_t position, uint32_t count, MutableBytes& buffer);

  Picture picture_;
  Blob room_ = Blob(1000);
  size_t next_ = 0;
};

// Every row of every strip is a block of its own, of just the size that the codec has asked for.
class Decoding {
 public:
  explicit Decoding(Blob file);
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;

  Status run();

  ContextPtr ctx = ctxAlloc();
  bool keepsPicture = true;
  int64_t mostPixels = INT64_MAX;  // A larger region is not decoded.
  Picture picture;                 // of the region
  uint64_t bytesRead = 0;

 private:
  Status read(int32_t position, uint32_t wanted, Bytes& chunk);

  Blob file_;
  size_t next_ = 0;
};

}  // namespace zokap::test
