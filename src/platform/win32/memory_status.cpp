#include "platform/memory_status.h"

#include <windows.h>

namespace zokap::platform {

uint64_t availableMemory() {
  MEMORYSTATUSEX status{.dwLength = sizeof status};
  return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys + status.ullAvailPageFile : 0;
}

}  // namespace zokap::platform
