// One desktop-wide hot key for each thread, received through a hidden window. No export sets one: the service is the
// toolkit's own, and unloading the module clears whatever is still set.
#pragma once

#include "runtime/status.h"

namespace zokap {

inline constexpr int HOTKEY_ID = 555;

// The window class lives from the first thread record to the last.
bool hotKeyRegisterClass();
void hotKeyUnregisterClass();

// Replaces the calling thread's hot key; without a key or a callback, clears it.
Status hotKeySet(int32_t virtualKey, uint32_t modifiers, HotKeyCallback callback, void* userData);
Status hotKeyClear(ThreadIoRecord& record);

}  // namespace zokap
