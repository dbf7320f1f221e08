#include "platform/threads.h"

#include <windows.h>

namespace zokap::platform {

uint32_t currentThreadId() { return GetCurrentThreadId(); }

void yieldThread() { SwitchToThread(); }

ThreadSlot createThreadSlot() {
  const DWORD index = TlsAlloc();
  return index == TLS_OUT_OF_INDEXES ? NO_THREAD_SLOT : index;
}

void deleteThreadSlot(ThreadSlot slot) { TlsFree(static_cast<DWORD>(slot)); }

void* threadSlotValue(ThreadSlot slot) { return TlsGetValue(static_cast<DWORD>(slot)); }

void setThreadSlotValue(ThreadSlot slot, void* value) { TlsSetValue(static_cast<DWORD>(slot), value); }

}  // namespace zokap::platform
