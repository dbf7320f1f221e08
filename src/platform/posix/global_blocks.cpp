#include "platform/global_blocks.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

// The heap rounds sizes up and blockSize counts those bytes, so they too must never hold old data.
GlobalBlock zeroedFrom(void* memory, size_t offset) {
  std::memset(static_cast<char*>(memory) + offset, 0, malloc_usable_size(memory) - offset);
  return blockAt(memory);
}

}  // namespace

GlobalBlock allocateBlock(size_t bytes, bool zeroed) {
  if (!admitAllocation(bytes)) return 0;
  const size_t size = std::max<size_t>(bytes, 1);
  void* memory = zeroed ? std::calloc(size, 1) : std::malloc(size);
  if (!memory) return 0;
  noteAcquired();
  if (!zeroed) noteUninitialised(memory, bytes);
  return zeroedFrom(memory, bytes);
}

GlobalBlock resizeBlock(GlobalBlock block, size_t bytes, bool zeroGrowth) {
  if (!block || !admitAllocation(bytes)) return 0;
  const size_t kept = std::min(blockSize(block), bytes);
  void* memory = std::realloc(lockBlock(block), std::max<size_t>(bytes, 1));
  if (!memory) return 0;
  noteUninitialised(static_cast<char*>(memory) + kept, bytes - kept);
  return zeroedFrom(memory, zeroGrowth ? kept : bytes);
}

void freeBlock(GlobalBlock block) {
  if (block) noteReleased();
  std::free(lockBlock(block));
}

void* lockBlock(GlobalBlock block) { return reinterpret_cast<void*>(block); }

void unlockBlock(GlobalBlock /*block*/) {}

GlobalBlock blockAt(const void* address) { return reinterpret_cast<GlobalBlock>(address); }

size_t blockSize(GlobalBlock block) { return block ? malloc_usable_size(lockBlock(block)) : 0; }

}  // namespace zokap::platform
