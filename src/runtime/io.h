// Redirectable file I/O. Every image file goes through the five callbacks of the calling thread's record, which are the
// system's files until a host or a memory stream replaces them. All of these answer -1 for failure.
#pragma once

#include <zokap/filter.h>

#include <utility>

namespace zokap {

int32_t ioOpen(const char* name, int32_t oflag, int32_t pmode);
int32_t ioRead(int32_t handle, void* buffer, uint32_t count);
// A count of 0 ends the file at the current position.
int32_t ioWrite(int32_t handle, const void* buffer, uint32_t count);
int32_t ioSeek(int32_t handle, int32_t offset, int32_t origin);
int32_t ioClose(int32_t handle);

// All or nothing. A count of 0 does nothing, and in particular does not truncate.
[[nodiscard]] bool ioReadExactly(int32_t handle, void* buffer, uint32_t count);
[[nodiscard]] bool ioWriteExactly(int32_t handle, const void* buffer, uint32_t count);
[[nodiscard]] bool ioSeekTo(int32_t handle, uint32_t position);

// The default callbacks. Swap files use them directly, whatever the thread has installed.
int32_t ZOKAP_CALL ioFileOpen(const char* name, int32_t oflag, int32_t pmode, void* userData);
int32_t ZOKAP_CALL ioFileRead(int32_t handle, void* buffer, uint32_t count, void* userData);
int32_t ZOKAP_CALL ioFileWrite(int32_t handle, const void* buffer, uint32_t count, void* userData);
int32_t ZOKAP_CALL ioFileSeek(int32_t handle, int32_t offset, int32_t origin, void* userData);
int32_t ZOKAP_CALL ioFileClose(int32_t handle, void* userData);

template <class Function>
struct IoCallback {
  Function function = nullptr;
  void* userData = nullptr;
};

struct IoCallbacks {
  IoCallback<IoOpenFn> open;
  IoCallback<IoReadFn> read;
  IoCallback<IoWriteFn> write;
  IoCallback<IoSeekFn> seek;
  IoCallback<IoCloseFn> close;
};

inline constexpr IoCallbacks IO_FILE_CALLBACKS{{ioFileOpen}, {ioFileRead}, {ioFileWrite}, {ioFileSeek}, {ioFileClose}};

IoCallbacks ioCallbacksOf(const ThreadIoRecord& record);
// Installs all five exactly as given, null ones included.
void ioInstall(ThreadIoRecord& record, const IoCallbacks& callbacks);
// Exchanges `callbacks` with the calling thread's. A null callback leaves the thread's in place, but still takes its
// user data. False when the thread has no record and none can be made.
[[nodiscard]] bool ioSwapCallbacks(IoCallbacks& callbacks);

// Owns a handle of the thread's callbacks. It tests false when the open failed. Closing calls the host, whose callback
// may end the thread, so what closes is not noexcept: the unwinding must be let through, not end the process.
class File {
 public:
  File() = default;
  File(const char* name, int32_t oflag, int32_t pmode) : handle_(ioOpen(name, IO_BINARY | oflag, pmode)) {}
  File(File&& other) noexcept : handle_(other.release()) {}
  File& operator=(File&& other) noexcept(false) {
    close();
    handle_ = other.release();
    return *this;
  }
  ~File() noexcept(false) { close(); }

  static File openForRead(const char* name) { return {name, IO_RDONLY, IO_PMODE_READ}; }
  static File openForUpdate(const char* name, int32_t pmode) { return {name, IO_RDWR, pmode}; }
  static File create(const char* name) { return {name, IO_RDWR | IO_CREAT | IO_TRUNC, IO_PMODE_WRITE}; }

  explicit operator bool() const { return handle_ >= 0; }
  int32_t handle() const { return handle_; }
  // A writer closes by hand and looks at the answer: this is where a full disk may show.
  bool close() { return handle_ < 0 || ioClose(release()) >= 0; }

 private:
  int32_t release() { return std::exchange(handle_, -1); }

  int32_t handle_ = -1;
};

}  // namespace zokap
