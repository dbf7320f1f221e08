#include "platform/files.h"

#include <windows.h>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

HANDLE handleOf(int32_t file) { return LongToHandle(file); }

DWORD accessOf(Access access) {
  return (access != Access::Write ? GENERIC_READ : 0) | (access != Access::Read ? GENERIC_WRITE : 0);
}

DWORD sharingOf(Sharing sharing) {
  return (sharing != Sharing::None ? FILE_SHARE_READ : 0) | (sharing == Sharing::ReadWrite ? FILE_SHARE_WRITE : 0);
}

DWORD dispositionOf(Creation creation) {
  if (creation == Creation::CreateAlways) return CREATE_ALWAYS;
  return creation == Creation::TruncateExisting ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD attributesOf(const OpenMode& mode) {
  const DWORD attributes = (mode.readOnly ? FILE_ATTRIBUTE_READONLY : 0) | (mode.hidden ? FILE_ATTRIBUTE_HIDDEN : 0) |
                           (mode.system ? FILE_ATTRIBUTE_SYSTEM : 0);
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

int32_t openFile(const char* name, const OpenMode& mode) {
  if (!name) return -1;
  HANDLE file = CreateFileA(name, accessOf(mode.access), sharingOf(mode.sharing), nullptr, dispositionOf(mode.creation),
                            attributesOf(mode), nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  noteAcquired();
  return HandleToLong(file);
}

int32_t readFile(int32_t file, void* buffer, uint32_t count) {
  DWORD moved = 0;
  return ReadFile(handleOf(file), buffer, count, &moved, nullptr) ? static_cast<int32_t>(moved) : -1;
}

int32_t writeFile(int32_t file, const void* buffer, uint32_t count) {
  DWORD moved = 0;
  return WriteFile(handleOf(file), buffer, count, &moved, nullptr) ? static_cast<int32_t>(moved) : -1;
}

int32_t seekFile(int32_t file, int32_t offset, Origin origin) {
  const DWORD method = origin == Origin::Start ? FILE_BEGIN : origin == Origin::Current ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance;
  LARGE_INTEGER position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(handleOf(file), distance, &position, method) || position.QuadPart > INT32_MAX) return -1;
  return static_cast<int32_t>(position.QuadPart);
}

bool truncateFile(int32_t file) { return SetEndOfFile(handleOf(file)); }

bool closeFile(int32_t file) {
  // -1 is the process's own pseudo handle, which closes without complaint.
  const bool closed = file != -1 && CloseHandle(handleOf(file));
  if (closed) noteReleased();
  return closed;
}

bool deleteFile(const char* name) { return name && DeleteFileA(name); }

}  // namespace zokap::platform
