#include "platform/memory_status.h"

#include <sys/sysinfo.h>

namespace zokap::platform {

uint64_t availableMemory() {
  struct sysinfo status {};
  if (sysinfo(&status) != 0) return 0;
  return (uint64_t{status.freeram} + status.freeswap) * status.mem_unit;
}

}  // namespace zokap::platform
