// The module's one kind of lock. It needs no set-up and no tear-down, so it is safe while the module loads and unloads.
// It is not re-entrant, and is held only for a few steps.
#pragma once

#include <atomic>

#include "platform/threads.h"

namespace zokap {

class SpinLock {
 public:
  void lock() {
    while (taken_.exchange(true, std::memory_order_acquire)) platform::yieldThread();
  }
  void unlock() { taken_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> taken_ = false;
};

class [[nodiscard]] LockGuard {
 public:
  explicit LockGuard(SpinLock& lock) : lock_(lock) { lock_.lock(); }
  ~LockGuard() { lock_.unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  SpinLock& lock_;
};

}  // namespace zokap
