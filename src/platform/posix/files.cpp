#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

// A host's signal handlers must not make a transfer fail.
template <class Call>
auto uninterrupted(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

size_t reportable(uint32_t count) { return std::min<size_t>(count, INT32_MAX); }

}  // namespace

int32_t openFile(const char* name, const OpenMode& mode) {
  if (!name) return -1;
  int flags = O_CLOEXEC;
  flags |= mode.access == Access::Read ? O_RDONLY : mode.access == Access::Write ? O_WRONLY : O_RDWR;
  if (mode.creation != Creation::OpenExisting) flags |= O_TRUNC;
  if (mode.creation == Creation::CreateAlways) flags |= O_CREAT;
  const int file = uninterrupted([&] { return open(name, flags, mode.readOnly ? 0444 : 0666); });
  if (file >= 0) noteAcquired();
  return file;
}

int32_t readFile(int32_t file, void* buffer, uint32_t count) {
  return static_cast<int32_t>(uninterrupted([&] { return read(file, buffer, reportable(count)); }));
}

int32_t writeFile(int32_t file, const void* buffer, uint32_t count) {
  return static_cast<int32_t>(uninterrupted([&] { return write(file, buffer, reportable(count)); }));
}

int32_t seekFile(int32_t file, int32_t offset, Origin origin) {
  const int whence = origin == Origin::Start ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
  const off_t position = lseek(file, offset, whence);
  return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

bool truncateFile(int32_t file) {
  const off_t position = lseek(file, 0, SEEK_CUR);
  return position >= 0 && uninterrupted([&] { return ftruncate(file, position); }) == 0;
}

bool closeFile(int32_t file) {
  const bool closed = close(file) == 0;
  if (closed) noteReleased();
  return closed;
}

bool deleteFile(const char* name) { return name && unlink(name) == 0; }

}  // namespace zokap::platform
