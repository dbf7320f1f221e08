// The bytes of a global block, for a scope. They are empty when the block cannot be locked.
#pragma once

#include "platform/global_blocks.h"
#include "runtime/bytes.h"

namespace zokap {

class LockedBlock {
 public:
  explicit LockedBlock(platform::GlobalBlock block)
      : block_(block), start_(block ? static_cast<uint8_t*>(platform::lockBlock(block)) : nullptr) {}
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  ~LockedBlock() {
    if (start_) platform::unlockBlock(block_);
  }

  MutableBytes bytes() const { return {start_, start_ ? platform::blockSize(block_) : 0}; }

 private:
  platform::GlobalBlock block_;
  uint8_t* start_;
};

}  // namespace zokap
