#include "platform/hot_key_window.h"

#include <windows.h>

#include <atomic>

namespace zokap::platform {
namespace {

constexpr int WINDOW_SIZE = 20;

std::atomic<WindowProc> windowProc = nullptr;

HWND handleOf(Window window) { return static_cast<HWND>(window); }

// The class and its windows belong to the host's executable.
HINSTANCE executable() { return GetModuleHandleA(nullptr); }

LRESULT CALLBACK dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowProc proc = windowProc;
  if (message == WM_CREATE) return proc(window, WindowEvent::Created, 0) ? 0 : -1;
  if (message != WM_HOTKEY) return DefWindowProcA(window, message, wParam, lParam);
  proc(window, WindowEvent::HotKey, static_cast<int>(wParam));
  return 0;
}

}  // namespace

bool registerWindowClass(const char* className, WindowProc proc) {
  windowProc = proc;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = dispatch;
  windowClass.hInstance = executable();
  windowClass.lpszClassName = className;
  return RegisterClassA(&windowClass) != 0;
}

void unregisterWindowClass(const char* className) { UnregisterClassA(className, executable()); }

Window createHiddenWindow(const char* className) {
  return CreateWindowExA(WS_EX_TOPMOST, className, nullptr, WS_POPUP, 0, 0, WINDOW_SIZE, WINDOW_SIZE, nullptr, nullptr,
                         executable(), nullptr);
}

void destroyWindow(Window window) { DestroyWindow(handleOf(window)); }

bool isWindow(Window window) { return IsWindow(handleOf(window)); }

bool registerHotKey(Window window, int id, uint32_t modifiers, int32_t virtualKey) {
  return RegisterHotKey(handleOf(window), id, modifiers, static_cast<UINT>(virtualKey));
}

bool unregisterHotKey(Window window, int id) { return UnregisterHotKey(handleOf(window), id); }

void pressHotKey(Window window, int id) { SendMessageA(handleOf(window), WM_HOTKEY, static_cast<WPARAM>(id), 0); }

}  // namespace zokap::platform
