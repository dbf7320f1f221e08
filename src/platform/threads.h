// Thread identity, and slots that hold one pointer for each thread. Unlike thread_local data, a slot leaves nothing
// behind in the host's threads when the module is unloaded.
#pragma once

#include <cstdint>

namespace zokap::platform {

uint32_t currentThreadId();
void yieldThread();

using ThreadSlot = int64_t;
inline constexpr ThreadSlot NO_THREAD_SLOT = -1;

// Called on a thread that ends while its value in a slot is not null, with that value. On Windows the slot calls
// nothing: there DllMain learns of the thread's end.
using ThreadEndFn = void (*)(void* value);

// A new slot holds null for every thread.
ThreadSlot createThreadSlot(ThreadEndFn atThreadEnd);
void deleteThreadSlot(ThreadSlot slot);
void* threadSlotValue(ThreadSlot slot);
// False when there is no memory for it.
bool setThreadSlotValue(ThreadSlot slot, void* value);

}  // namespace zokap::platform
