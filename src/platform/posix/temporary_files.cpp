#include "platform/temporary_files.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ledger.h"

namespace zokap::platform {

int32_t createTemporaryFile(const char* prefix, char* name) {
  const char* directory = secure_getenv("TMPDIR");
  if (!directory || *directory == '\0') directory = P_tmpdir;
  const int length = std::snprintf(name, TEMPORARY_NAME_SIZE, "%s/%sXXXXXX", directory, prefix);
  if (length < 0 || static_cast<size_t>(length) >= TEMPORARY_NAME_SIZE) return -1;
  const int file = mkostemp(name, O_CLOEXEC);
  if (file != -1) noteAcquired();
  return file;
}

}  // namespace zokap::platform
