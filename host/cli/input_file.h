// An image file behind I/O callbacks of the host's own. Reading this way shows what the row flags cannot: that the
// module wanted more than the file holds, even if only for the last few rows.
#pragma once

#include <zokap/filter.h>

#include <fstream>

namespace host {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // For a request's `hostRecord`.
  const ThreadIoRecord* record() const { return &record_; }
  bool ranOut() const { return ranOut_; }

 private:
  static constexpr int32_t HANDLE = 1;

  static InputFile& of(void* userData) { return *static_cast<InputFile*>(userData); }

  static int32_t ZOKAP_CALL open(const char* name, int32_t /*oflag*/, int32_t /*pmode*/, void* self) {
    return of(self).file_.open(name, std::ios::in | std::ios::binary) ? HANDLE : -1;
  }

  static int32_t ZOKAP_CALL read(int32_t /*handle*/, void* buffer, uint32_t count, void* self) try {
    const auto moved = static_cast<int32_t>(of(self).file_.sgetn(static_cast<char*>(buffer), count));
    if (moved == 0 && count > 0) of(self).ranOut_ = true;
    return moved;
  } catch (const std::ios::failure&) {
    return -1;
  }

  static int32_t ZOKAP_CALL seek(int32_t /*handle*/, int32_t offset, int32_t origin, void* self) {
    const auto from = origin == IO_SEEK_SET ? std::ios::beg : origin == IO_SEEK_CUR ? std::ios::cur : std::ios::end;
    const std::streamoff position = of(self).file_.pubseekoff(offset, from);
    return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
  }

  static int32_t ZOKAP_CALL close(int32_t /*handle*/, void* self) { return of(self).file_.close() ? 0 : -1; }

  std::filebuf file_;
  bool ranOut_ = false;
  ThreadIoRecord record_{.openFn = open,
                         .readFn = read,
                         .seekFn = seek,
                         .closeFn = close,
                         .openUserData = this,
                         .readUserData = this,
                         .seekUserData = this,
                         .closeUserData = this};
};

}  // namespace host
