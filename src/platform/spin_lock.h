// The module's one kind of lock. It needs no set-up and no tear-down, so it is safe while the module loads and unloads.
// It is not re-entrant, and is held only for a few steps.
#pragma once

#include <atomic>
#include <cstdint>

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

// Many threads may hold it shared at once, and one alone exclusively. A thread that wants it exclusively stops new
// holders from coming in, then waits for those inside to leave, so a steady stream of them cannot starve it.
class SharedSpinLock {
 public:
  void lockShared() {
    while (state_.fetch_add(1, std::memory_order_acquire) & EXCLUSIVE) {
      state_.fetch_sub(1, std::memory_order_relaxed);
      while (state_.load(std::memory_order_relaxed) & EXCLUSIVE) platform::yieldThread();
    }
  }
  void unlockShared() { state_.fetch_sub(1, std::memory_order_release); }

  void lock() {
    while (state_.fetch_or(EXCLUSIVE, std::memory_order_acquire) & EXCLUSIVE) platform::yieldThread();
    while (state_.load(std::memory_order_acquire) != EXCLUSIVE) platform::yieldThread();
  }
  void unlock() { state_.fetch_and(~EXCLUSIVE, std::memory_order_release); }

 private:
  static constexpr uint32_t EXCLUSIVE = uint32_t{1} << 31;
  std::atomic<uint32_t> state_ = 0;  // the exclusive bit, and below it the count of shared holders and of those trying
};

}  // namespace zokap
