/*
 * Follows a hot key through the hidden window that the thread's record keeps for it: set, pressed,
 * replaced, cleared and removed as the thread shuts down.
 */
#include "runtime/hot_key.h"

#include <gtest/gtest.h>

#include "platform/hot_key_window.h"
#include "runtime/thread_record.h"

namespace zokap {
namespace {

constexpr int32_t KEY = 'K';
constexpr uint32_t CONTROL_SHIFT = 6;

// Keeps the hot key until `*pressesLeft` runs out.
int32_t ZOKAP_CALL countDown(int32_t virtualKey, uint32_t modifiers, void* pressesLeft) {
  EXPECT_EQ(virtualKey, KEY);
  EXPECT_EQ(modifiers, CONTROL_SHIFT);
  // A nonzero result keeps the key. From 2, the first press leaves 1 and keeps it, the second
  // leaves 0 and drops it.
  return --*static_cast<int*>(pressesLeft) > 0 ? 1 : 0;
}

platform::Window setHotKey(int& pressesLeft) {
  EXPECT_EQ(hotKeySet(KEY, CONTROL_SHIFT, countDown, &pressesLeft), STATUS_OK);
  // hotKeySet returns only a status, so the window comes from the record of the thread that set
  // the key.
  return thrCurrentRecord().hotKeyWindow;
}

TEST(HotKey, LivesUntilItsCallbackRefuses) {
  int pressesLeft = 2;
  const platform::Window window = setHotKey(pressesLeft);
  // Another identifier must not reach the callback, or the next press would already end the key.
  platform::pressHotKey(window, HOTKEY_ID + 1);
  platform::pressHotKey(window, HOTKEY_ID);
  EXPECT_TRUE(platform::isWindow(window));
  platform::pressHotKey(window, HOTKEY_ID);
  EXPECT_FALSE(platform::isWindow(window));
  EXPECT_EQ(pressesLeft, 0);
  EXPECT_EQ(hotKeySet(0, 0, nullptr, nullptr), ERR_HOTKEY_NOT_SET);
}

TEST(HotKey, IsReplacedClearedAndRemovedAtShutdown) {
  int presses = 1;
  const platform::Window first = setHotKey(presses);
  const platform::Window second = setHotKey(presses);
  EXPECT_FALSE(platform::isWindow(first));
  EXPECT_FALSE(platform::createHiddenWindow("KelmGlobalHotKeyClass")) << "the key is taken";
  // Key 0 clears, even with a callback given.
  EXPECT_EQ(hotKeySet(0, CONTROL_SHIFT, countDown, &presses), STATUS_OK);
  EXPECT_FALSE(platform::isWindow(second));

  const platform::Window third = setHotKey(presses);
  // The shutdown takes the record along with the window.
  thrShutdown();
  EXPECT_FALSE(platform::isWindow(third));
  EXPECT_FALSE(thrFindRecord());
}

}  // namespace
}  // namespace zokap
