#include "runtime/hot_key.h"

#include <utility>

#include "platform/hot_key_window.h"
#include "runtime/thread_record.h"

namespace zokap {
namespace {

constexpr const char* CLASS_NAME = "KelmGlobalHotKeyClass";

// Runs during shutdown too, so it must not make a record.
bool hotKeyWindowProc(platform::Window window, platform::WindowEvent event, int id) {
  const ThreadIoRecord* record = thrFindRecord();
  if (!record) return true;
  const int32_t key = record->hotKeyVirtualKey;
  if (event == platform::WindowEvent::Created) {
    return key <= 0 || platform::registerHotKey(window, HOTKEY_ID, record->hotKeyModifiers, key);
  }
  if (id != HOTKEY_ID || !record->hotKeyCallback) return true;
  if (record->hotKeyCallback(key, record->hotKeyModifiers, record->hotKeyUserData) != STATUS_OK) {
    platform::destroyWindow(window);
  }
  return true;
}

}  // namespace

bool hotKeyRegisterClass() { return platform::registerWindowClass(CLASS_NAME, hotKeyWindowProc); }

void hotKeyUnregisterClass() { platform::unregisterWindowClass(CLASS_NAME); }

Status hotKeySet(int32_t virtualKey, uint32_t modifiers, HotKeyCallback callback, void* userData) {
  ThreadIoRecord* record = thrOwnRecord();
  const Status cleared = record ? hotKeyClear(*record) : ERR_HOTKEY_NOT_SET;
  if (virtualKey == 0 || !callback) return cleared;
  if (!record) return ERR_HOTKEY_WINDOW;

  record->hotKeyVirtualKey = virtualKey;
  record->hotKeyModifiers = modifiers;
  record->hotKeyCallback = callback;
  record->hotKeyUserData = userData;
  record->hotKeyWindow = platform::createHiddenWindow(CLASS_NAME);
  return record->hotKeyWindow ? STATUS_OK : ERR_HOTKEY_WINDOW;
}

Status hotKeyClear(ThreadIoRecord& record) {
  platform::Window window = std::exchange(record.hotKeyWindow, nullptr);
  if (!window || !platform::isWindow(window)) return ERR_HOTKEY_NOT_SET;
  const bool unregistered = platform::unregisterHotKey(window, HOTKEY_ID);
  platform::destroyWindow(window);
  return unregistered ? STATUS_OK : ERR_HOTKEY_NOT_SET;
}

}  // namespace zokap
