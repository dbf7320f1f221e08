#include "platform/hot_key_window.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/fork.h"
#include "platform/spin_lock.h"

namespace zokap::platform {
namespace {

struct HotKey {
  int id;
  uint32_t modifiers;
  int32_t virtualKey;
};

struct HiddenWindow {
  Window handle = nullptr;  // null: the place is free
  std::optional<HotKey> key;
};

// A thread has at most one window, and only while it has a hot key.
constexpr size_t MAX_WINDOWS = 256;

constinit SpinLock desktopLock;
std::array<HiddenWindow, MAX_WINDOWS> windows;
uintptr_t lastHandle = 0;  // never used twice, so that a stale handle names no window
std::atomic<WindowProc> windowProc = nullptr;

[[maybe_unused]] const bool desktopLockForks = holdAcrossFork<desktopLock>(LockRank::WINDOWS);

HiddenWindow* placeOf(Window handle) {
  const auto place = std::ranges::find(windows, handle, &HiddenWindow::handle);
  return place == windows.end() ? nullptr : &*place;
}

HiddenWindow* find(Window window) { return window ? placeOf(window) : nullptr; }

HiddenWindow* findWithKey(Window window, int id) {
  HiddenWindow* found = find(window);
  return found && found->key && found->key->id == id ? found : nullptr;
}

Window addWindow() {
  const LockGuard guard(desktopLock);
  HiddenWindow* place = placeOf(nullptr);
  return place ? place->handle = reinterpret_cast<Window>(++lastHandle) : nullptr;
}

bool hasHotKey(Window window, int id) {
  const LockGuard guard(desktopLock);
  return findWithKey(window, id) != nullptr;
}

}  // namespace

bool registerWindowClass(const char* /*className*/, WindowProc proc) {
  WindowProc none = nullptr;
  return windowProc.compare_exchange_strong(none, proc);
}

void unregisterWindowClass(const char* /*className*/) { windowProc = nullptr; }

Window createHiddenWindow(const char* /*className*/) {
  const WindowProc proc = windowProc;
  Window window = proc ? addWindow() : nullptr;
  if (!window || proc(window, WindowEvent::Created, 0)) return window;
  destroyWindow(window);
  return nullptr;
}

void destroyWindow(Window window) {
  const LockGuard guard(desktopLock);
  if (HiddenWindow* found = find(window)) *found = {};
}

bool isWindow(Window window) {
  const LockGuard guard(desktopLock);
  return find(window) != nullptr;
}

bool registerHotKey(Window window, int id, uint32_t modifiers, int32_t virtualKey) {
  const LockGuard guard(desktopLock);
  HiddenWindow* found = find(window);
  const bool taken = std::ranges::any_of(windows, [&](const HiddenWindow& other) {
    return other.key && other.key->modifiers == modifiers && other.key->virtualKey == virtualKey;
  });
  if (!found || taken) return false;
  found->key = HotKey{id, modifiers, virtualKey};
  return true;
}

bool unregisterHotKey(Window window, int id) {
  const LockGuard guard(desktopLock);
  HiddenWindow* found = findWithKey(window, id);
  if (found) found->key.reset();
  return found != nullptr;
}

void pressHotKey(Window window, int id) {
  const WindowProc proc = windowProc;
  if (proc && hasHotKey(window, id)) proc(window, WindowEvent::HotKey, id);
}

}  // namespace zokap::platform
