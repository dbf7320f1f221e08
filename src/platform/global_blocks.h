// Global blocks: memory that may cross the module's boundary. A block is known by a handle and has an address only
// while it is locked. On POSIX systems it is a plain heap block whose handle is its address, so that a host can free()
// it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zokap::platform {

using GlobalBlock = uintptr_t;  // 0: none

GlobalBlock allocateBlock(size_t bytes, bool zeroed);
// Answers the handle to use from now on, or 0 with the block unchanged. The block may move, locked or not.
GlobalBlock resizeBlock(GlobalBlock block, size_t bytes, bool zeroGrowth);
void freeBlock(GlobalBlock block);

void* lockBlock(GlobalBlock block);
void unlockBlock(GlobalBlock block);
// The block whose locked address this is.
GlobalBlock blockAt(const void* address);
// The bytes that may be used, which can be a few more than were asked for.
size_t blockSize(GlobalBlock block);

}  // namespace zokap::platform
