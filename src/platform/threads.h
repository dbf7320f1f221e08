// Thread identity, and slots that hold one pointer for each thread. Unlike thread_local data, a slot leaves nothing
// behind in the host's threads when the module is unloaded.
#pragma once

#include <cstdint>

namespace zokap::platform {

uint32_t currentThreadId();
void yieldThread();

using ThreadSlot = int64_t;
inline constexpr ThreadSlot NO_THREAD_SLOT = -1;

// A new slot holds null for every thread.
ThreadSlot createThreadSlot();
void deleteThreadSlot(ThreadSlot slot);
void* threadSlotValue(ThreadSlot slot);
void setThreadSlotValue(ThreadSlot slot, void* value);

}  // namespace zokap::platform
