#include "platform/module_entry.h"

#include <atomic>

#include "runtime/module_calls.h"
#include "runtime/thread_record.h"

namespace {

std::atomic<int> thrAttachCount = 0;

}  // namespace

// A process detach with a reserved argument comes at the end of the process. Windows has then ended the other threads,
// perhaps in the middle of the module; Linux has not, and they may still be using their records. Either way the system
// takes back the memory, so only an unloading frees the records. Linux cannot always tell the two apart, so neither is
// anything freed while another thread is inside the module, which no host that unloads it lets happen.
//
// A thread's record ends with the thread. On Windows the thread's detach says so, on the thread that ends.
int32_t ZOKAP_CALL DllMain(void* /*instance*/, uint32_t reason, void* reserved) {
  if (reason == zokap::platform::PROCESS_ATTACH) ++thrAttachCount;
  if (reason == zokap::platform::THREAD_DETACH) {
    const zokap::ThreadEnding ending;
    zokap::thrEndThread();
  }
  if (reason == zokap::platform::PROCESS_DETACH && --thrAttachCount == 0 && !reserved) {
    (void)zokap::modReleaseWhenIdle(zokap::thrShutdown);
  }
  return 1;
}
