#include "platform/threads.h"

#include <windows.h>

namespace zokap::platform {

uint32_t currentThreadId() { return GetCurrentThreadId(); }

void yieldThread() { SwitchToThread(); }

ThreadSlot createThreadSlot(ThreadEndFn /*atThreadEnd*/) {
  const DWORD index = TlsAlloc();
  return index == TLS_OUT_OF_INDEXES ? NO_THREAD_SLOT : index;
}

void deleteThreadSlot(ThreadSlot slot) { TlsFree(static_cast<DWORD>(slot)); }

void* threadSlotValue(ThreadSlot slot) { return TlsGetValue(static_cast<DWORD>(slot)); }

bool setThreadSlotValue(ThreadSlot slot, void* value) { return TlsSetValue(static_cast<DWORD>(slot), value) != 0; }

}  // namespace zokap::platform
