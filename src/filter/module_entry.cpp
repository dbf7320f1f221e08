#include "platform/module_entry.h"

#include <atomic>

#include "runtime/thread_record.h"

namespace {

std::atomic<int> thrAttachCount = 0;

}  // namespace

int32_t ZOKAP_CALL DllMain(void* /*instance*/, uint32_t reason, void* /*reserved*/) {
  if (reason == zokap::platform::PROCESS_ATTACH) ++thrAttachCount;
  if (reason == zokap::platform::PROCESS_DETACH && --thrAttachCount == 0) zokap::thrShutdown();
  return 1;
}
