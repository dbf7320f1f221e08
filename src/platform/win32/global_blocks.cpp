#include "platform/global_blocks.h"

#include <windows.h>

#include <algorithm>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

HGLOBAL handleOf(GlobalBlock block) { return reinterpret_cast<HGLOBAL>(block); }

GlobalBlock blockOf(HGLOBAL handle) { return reinterpret_cast<GlobalBlock>(handle); }

// A moveable block of 0 bytes is "discarded" and cannot be locked.
size_t lockable(size_t bytes) { return std::max<size_t>(bytes, 1); }

}  // namespace

GlobalBlock allocateBlock(size_t bytes, bool zeroed) {
  if (!admitAllocation(bytes)) return 0;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | (zeroed ? GMEM_ZEROINIT : 0), lockable(bytes));
  if (handle) noteAcquired();
  return blockOf(handle);
}

GlobalBlock resizeBlock(GlobalBlock block, size_t bytes, bool zeroGrowth) {
  if (!block || !admitAllocation(bytes)) return 0;
  return blockOf(GlobalReAlloc(handleOf(block), lockable(bytes), GMEM_MOVEABLE | (zeroGrowth ? GMEM_ZEROINIT : 0)));
}

void freeBlock(GlobalBlock block) {
  if (block && !GlobalFree(handleOf(block))) noteReleased();
}

void* lockBlock(GlobalBlock block) { return block ? GlobalLock(handleOf(block)) : nullptr; }

void unlockBlock(GlobalBlock block) {
  if (block) GlobalUnlock(handleOf(block));
}

GlobalBlock blockAt(const void* address) { return address ? blockOf(GlobalHandle(address)) : 0; }

size_t blockSize(GlobalBlock block) { return block ? GlobalSize(handleOf(block)) : 0; }

}  // namespace zokap::platform
