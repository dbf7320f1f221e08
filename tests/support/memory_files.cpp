/*
 * Serves a record's I/O callbacks from a map of named byte vectors. Each callback gets the object
 * back as its user data and forwards to a method, which asks for an injected fault before it
 * touches the file. A handle holds a pointer into the map and a position of its own, so handles on
 * one file share its bytes.
 */
#include "support/memory_files.h"

#include <algorithm>

namespace zokap::test {
namespace {

template <auto method, class... Arguments>
int32_t ZOKAP_CALL forward(Arguments... arguments, void* self) {
  return (static_cast<MemoryFiles*>(self)->*method)(arguments...);
}

// Drops the permission mode, which open() does not take, so forward() does not fit here.
int32_t ZOKAP_CALL forwardOpen(const char* name, int32_t oflag, int32_t /*pmode*/, void* self) {
  return static_cast<MemoryFiles*>(self)->open(name, oflag);
}

}  // namespace

MemoryFiles::MemoryFiles() {
  record_.openFn = forwardOpen;
  record_.readFn = forward<&MemoryFiles::read, int32_t, void*, uint32_t>;
  record_.writeFn = forward<&MemoryFiles::write, int32_t, const void*, uint32_t>;
  record_.seekFn = forward<&MemoryFiles::seek, int32_t, int32_t, int32_t>;
  record_.closeFn = forward<&MemoryFiles::close, int32_t>;
  record_.openUserData = record_.readUserData = record_.writeUserData = this;
  record_.seekUserData = record_.closeUserData = this;
  record_.ditherMethod = 7;
  record_.xResolution = record_.yResolution = 150;
}

int32_t MemoryFiles::open(const char* name, int32_t oflag) {
  if (faultOf(Call::Open) != Fault::None || !name || (!exists(name) && !(oflag & IO_CREAT))) return -1;
  // Map nodes stay in place, so the pointer in a handle holds while other files are added.
  Blob& bytes = files_[name];
  // IO_CREAT alone also empties a file that exists.
  if (oflag & (IO_CREAT | IO_TRUNC)) bytes.clear();
  handles_[++lastHandle_] = {&bytes, 0, (oflag & (IO_WRONLY | IO_RDWR)) != 0};
  return lastHandle_;
}

int32_t MemoryFiles::read(int32_t handle, void* buffer, uint32_t count) {
  const Fault injected = faultOf(Call::Read);
  if (injected == Fault::Fail || !handles_.contains(handle)) return -1;
  Handle& file = handles_[handle];
  if (file.position >= file.bytes->size()) return 0;
  size_t moved = std::min<size_t>(count, file.bytes->size() - file.position);
  // 5 bytes become 3, and 1 stays 1.
  if (injected == Fault::Short) moved -= moved / 2;  // never nothing, which would mean the end of the file
  std::copy_n(file.bytes->data() + file.position, moved, static_cast<uint8_t*>(buffer));
  file.position += moved;
  return static_cast<int32_t>(moved);
}

int32_t MemoryFiles::write(int32_t handle, const void* buffer, uint32_t count) {
  const Fault injected = faultOf(Call::Write);
  if (injected == Fault::Fail || !handles_.contains(handle)) return -1;
  Handle& file = handles_[handle];
  const size_t moved = injected == Fault::Short ? count / 2 : count;
  const size_t end = file.position + moved;
  if (!file.writable || end > diskSize) return -1;
  // Writing zero bytes cuts or extends the file to the position. The test is on `count`, so a
  // short write of 1 byte, which moves none, does not cut. Growing after a seek past the end fills
  // the gap with zeros.
  if (count == 0 || end > file.bytes->size()) file.bytes->resize(end);
  std::copy_n(static_cast<const uint8_t*>(buffer), moved, file.bytes->data() + file.position);
  file.position = end;
  return static_cast<int32_t>(moved);
}

int32_t MemoryFiles::seek(int32_t handle, int32_t offset, int32_t origin) {
  if (faultOf(Call::Seek) != Fault::None || !handles_.contains(handle)) return -1;
  Handle& file = handles_[handle];
  const size_t base = origin == IO_SEEK_SET ? 0 : origin == IO_SEEK_CUR ? file.position : file.bytes->size();
  // Added in 64 bits, so the sum cannot overflow before the check. A position past the end is
  // allowed and leaves the size alone.
  const int64_t position = static_cast<int64_t>(base) + offset;
  if (position < 0 || position > INT32_MAX) return -1;
  file.position = static_cast<size_t>(position);
  return static_cast<int32_t>(position);
}

int32_t MemoryFiles::close(int32_t handle) {
  // The handle goes before the fault is asked for, so a close that is made to fail still releases
  // it.
  const bool wasOpen = handles_.erase(handle) != 0;
  return faultOf(Call::Close) == Fault::None && wasOpen ? 0 : -1;
}

}  // namespace zokap::test
