#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace zokap::platform {

uint32_t currentThreadId() { return static_cast<uint32_t>(gettid()); }

void yieldThread() { sched_yield(); }

ThreadSlot createThreadSlot(ThreadEndFn atThreadEnd) {
  pthread_key_t key = 0;
  return pthread_key_create(&key, atThreadEnd) == 0 ? key : NO_THREAD_SLOT;
}

void deleteThreadSlot(ThreadSlot slot) { pthread_key_delete(static_cast<pthread_key_t>(slot)); }

void* threadSlotValue(ThreadSlot slot) { return pthread_getspecific(static_cast<pthread_key_t>(slot)); }

bool setThreadSlotValue(ThreadSlot slot, void* value) {
  return pthread_setspecific(static_cast<pthread_key_t>(slot), value) == 0;
}

}  // namespace zokap::platform
