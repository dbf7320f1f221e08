/*
 * Keeps a bitmap's bytes in a temporary file, where each read or write seeks to its own offset
 * first and so depends on no earlier call.
 */
#include "bitmap/swap_file.h"

#include <utility>

#include "platform/files.h"
#include "platform/temporary_files.h"
#include "runtime/io.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

constexpr char SWAP_FILE_PREFIX[] = "QV";

int32_t fileOf(const BitmapRecord* bitmap) { return static_cast<int32_t>(bitmap->storageHandle); }

bool seekTo(const BitmapRecord* bitmap, uint32_t offset) {
  // The seek takes a signed position, so an offset of 0x80000000 or more fails here instead of
  // turning negative.
  if (!std::in_range<int32_t>(offset)) return false;
  const auto position = static_cast<int32_t>(offset);
  return ioFileSeek(fileOf(bitmap), position, IO_SEEK_SET, nullptr) == position;
}

}  // namespace

int32_t bmpCreateSwapFile(char** name) {
  *name = static_cast<char*>(memAlloc(platform::TEMPORARY_NAME_SIZE));
  if (!*name) return -1;
  const int32_t file = platform::createTemporaryFile(SWAP_FILE_PREFIX, *name);
  // Without a file the caller gets a null name and has nothing to release.
  if (file == -1) memFree(std::exchange(*name, nullptr));
  return file;
}

int32_t bmpSwapRead(const BitmapRecord* bitmap, void* buffer, uint32_t offset, uint32_t bytes) {
  if (!seekTo(bitmap, offset)) return ERR_SEEK;
  const int32_t read = ioFileRead(fileOf(bitmap), buffer, bytes, nullptr);
  // A count below `bytes` is passed on as it is, so the caller has to compare.
  return read < 0 ? ERR_READ : read;
}

int32_t bmpSwapWrite(const BitmapRecord* bitmap, const void* buffer, uint32_t offset, uint32_t bytes) {
  if (!seekTo(bitmap, offset)) return ERR_SEEK;
  if (bytes == 0) return 0;  // an empty write would cut the file off here
  const int32_t written = ioFileWrite(fileOf(bitmap), buffer, bytes, nullptr);
  return written < 0 ? ERR_WRITE : written;
}

bool bmpSwapResize(const BitmapRecord* bitmap, uint32_t size) {
  // The seek comes first because the empty write ends the file at the current position.
  return seekTo(bitmap, size) && ioFileWrite(fileOf(bitmap), "", 0, nullptr) == 0;
}

void bmpSwapFree(BitmapRecord* bitmap) {
  ioFileClose(fileOf(bitmap), nullptr);
  // The name is needed for the deletion, so it is freed last.
  platform::deleteFile(static_cast<const char*>(bitmap->data));
  memFree(std::exchange(bitmap->data, nullptr));
}

}  // namespace zokap
