// Storage in a temporary file. It goes through the platform's file calls, never through the thread's I/O callbacks.
// The record's `storageHandle` is the open file and its `data` the file's name, on the heap.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Creates an empty temporary file and hands out its name, which memFree releases. Answers the file, or -1.
[[nodiscard]] int32_t bmpCreateSwapFile(char** name);

// These answer the bytes moved, ERR_SEEK, ERR_READ or ERR_WRITE.
[[nodiscard]] int32_t bmpSwapRead(const BitmapRecord* bitmap, void* buffer, uint32_t offset, uint32_t bytes);
[[nodiscard]] int32_t bmpSwapWrite(const BitmapRecord* bitmap, const void* buffer, uint32_t offset, uint32_t bytes);

// Cuts the file, or extends it with zeros.
[[nodiscard]] bool bmpSwapResize(const BitmapRecord* bitmap, uint32_t size);

// Closes and deletes the file and frees its name.
void bmpSwapFree(BitmapRecord* bitmap);

}  // namespace zokap
