/*
 * Wraps the C heap and the platform's global blocks. Heap requests pass a size check and are
 * entered in a ledger, one acquisition per new block and one release per free. Global blocks are
 * known to callers by their locked address, from which the handle is found again for resizing or
 * freeing.
 */
#include "runtime/memory.h"

#include <algorithm>
#include <cstdlib>

#include "platform/global_blocks.h"
#include "platform/ledger.h"
#include "runtime/checked.h"

namespace zokap {
namespace {

// Pointer differences inside a larger block would overflow.
bool admit(CheckedSize size) { return size.fits<ptrdiff_t>() && platform::admitAllocation(size.value()); }

// Null must always mean failure, which C does not promise for 0 bytes.
size_t atLeastOne(size_t size) { return std::max<size_t>(size, 1); }

void* resizeGlobal(void* address, size_t size, bool zeroGrowth) {
  if (!address) return gmemAllocEx(size, zeroGrowth);
  const platform::GlobalBlock block = platform::blockAt(address);
  platform::unlockBlock(block);
  const platform::GlobalBlock resized = platform::resizeBlock(block, size, zeroGrowth);
  if (resized) return platform::lockBlock(resized);
  // Locked again so that the caller's old address stays usable and gmemFree finds a lock to undo.
  platform::lockBlock(block);
  return nullptr;
}

}  // namespace

void* memAlloc(size_t size) {
  void* block = admit(size) ? std::malloc(atLeastOne(size)) : nullptr;
  if (!block) return nullptr;
  platform::noteAcquired();
  platform::noteUninitialised(block, size);
  return block;
}

void* memCalloc(size_t count, size_t size) {
  // The plain product is computed only after the checked one was admitted. With a 32-bit size_t,
  // 65536 * 65536 would otherwise wrap to 0 and yield a tiny block.
  void* block = admit(CheckedSize(count) * size) ? std::calloc(atLeastOne(count * size), 1) : nullptr;
  if (block) platform::noteAcquired();
  return block;
}

void* memRealloc(void* block, size_t size) {
  if (!block) return memAlloc(size);
  // No ledger entry, since one block replaces another. Asking for at least 1 byte matters here, as
  // realloc with 0 may free the block.
  return admit(size) ? std::realloc(block, atLeastOne(size)) : nullptr;
}

void memFree(void* block) {
  if (block) platform::noteReleased();
  std::free(block);
}

void* gmemAlloc(size_t size) { return gmemAllocEx(size, false); }

void* gmemAllocEx(size_t size, bool zeroed) { return platform::lockBlock(platform::allocateBlock(size, zeroed)); }

void* gmemRealloc(void* block, size_t size) { return resizeGlobal(block, size, false); }

void* gmemReallocZero(void* block, size_t size) { return resizeGlobal(block, size, true); }

void gmemFree(void* block) {
  const platform::GlobalBlock handle = platform::blockAt(block);
  platform::unlockBlock(handle);
  platform::freeBlock(handle);
}

}  // namespace zokap
