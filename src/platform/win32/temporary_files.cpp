#include "platform/temporary_files.h"

#include <windows.h>

#include "platform/files.h"

namespace zokap::platform {

static_assert(TEMPORARY_NAME_SIZE >= MAX_PATH);

int32_t createTemporaryFile(const char* prefix, char* name) {
  char directory[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof directory, directory);
  if (length == 0 || length >= sizeof directory || !GetTempFileNameA(directory, prefix, 0, name)) return -1;
  const int32_t file = openFile(name, {Access::ReadWrite, Sharing::ReadWrite, Creation::CreateAlways});
  if (file == -1) deleteFile(name);  // choosing the name has already created it
  return file;
}

}  // namespace zokap::platform
