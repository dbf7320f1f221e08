// A profile or table file that a caller names. It is read through the system, not through the host's I/O callbacks,
// which serve images.
#pragma once

#include <cstring>

#include "color/color_options.h"
#include "platform/files.h"
#include "runtime/bytes.h"
#include "runtime/checked.h"

namespace zokap {

// Not empty, and ended within its field.
inline bool clrIsUsablePath(const ColorPath& path) { return path[0] != '\0' && std::memchr(path, '\0', CLR_PATH_SIZE); }

class PlainFile {
 public:
  explicit PlainFile(const char* path) : handle_(platform::openFile(path, {})) {}
  ~PlainFile() {
    if (*this) platform::closeFile(handle_);
  }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  explicit operator bool() const { return handle_ >= 0; }

  // Negative when it cannot be told.
  int32_t size() const { return platform::seekFile(handle_, 0, platform::Origin::End); }

  // All of `buffer`, or false.
  [[nodiscard]] bool readAt(CheckedSize offset, MutableBytes buffer) const {
    if (!(offset + buffer.size()).fits<int32_t>()) return false;
    const auto count = static_cast<int32_t>(buffer.size());
    return platform::seekFile(handle_, offset.value<int32_t>(), platform::Origin::Start) >= 0 &&
           platform::readFile(handle_, buffer.data(), count) == count;
  }

 private:
  int32_t handle_;
};

}  // namespace zokap
