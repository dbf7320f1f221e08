// Hidden windows that receive desktop-wide hot keys. The module has one class of them at a time.
// POSIX systems have no such desktop service: there the windows live in memory and only pressHotKey presses a key.
#pragma once

#include <cstdint>

namespace zokap::platform {

using Window = void*;

enum class WindowEvent { Created, HotKey };
// `id` names the hot key that was pressed. Answering false to Created abandons the window.
using WindowProc = bool (*)(Window window, WindowEvent event, int id);

bool registerWindowClass(const char* className, WindowProc proc);
void unregisterWindowClass(const char* className);

// Null on failure.
Window createHiddenWindow(const char* className);
void destroyWindow(Window window);
bool isWindow(Window window);

// Fails when the combination is already taken.
bool registerHotKey(Window window, int id, uint32_t modifiers, int32_t virtualKey);
bool unregisterHotKey(Window window, int id);
// Delivers the key to its window at once, as the desktop would through the thread's message queue.
void pressHotKey(Window window, int id);

}  // namespace zokap::platform
