#include "runtime/module_calls.h"

#include <atomic>
#include <cstdint>

#include "platform/fork.h"
#include "platform/spin_lock.h"
#include "platform/threads.h"

namespace zokap {
namespace {

// Sequentially consistent, because releasing is a handshake: the releaser marks the module closed and then counts the
// threads inside, while each thread counts itself in and then looks for the mark. One of the two sees the other.
constinit std::atomic<int> threadsInside = 0;
// Used only through the compiler's atomic built-ins, which the thread sanitizer leaves alone where it is told to, as
// it could not the members of std::atomic.
constinit int threadsEnding = 0;
constinit std::atomic<bool> closed = false;
// Held while the module is closed, so that a child of fork() never finds it closed.
constinit SpinLock releaseLock;

[[maybe_unused]] const bool releaseLockForks = platform::holdAcrossFork<releaseLock>(platform::LockRank::RELEASE);

// Each thread's own count of the calls that it is inside, which a child of fork() needs: there the forking thread is
// the only one, and it may have forked from a callback, inside the module. Null in a thread that is inside none.
constinit std::atomic<platform::ThreadSlot> callsSlot = platform::NO_THREAD_SLOT;

platform::ThreadSlot ownCallsSlot() {
  platform::ThreadSlot slot = callsSlot;
  if (slot != platform::NO_THREAD_SLOT) return slot;
  const platform::ThreadSlot made = platform::createThreadSlot(nullptr);
  if (made == platform::NO_THREAD_SLOT || callsSlot.compare_exchange_strong(slot, made)) return made;
  platform::deleteThreadSlot(made);  // another thread made one first
  return slot;
}

uintptr_t ownCalls(platform::ThreadSlot slot) {
  return slot == platform::NO_THREAD_SLOT ? 0 : reinterpret_cast<uintptr_t>(platform::threadSlotValue(slot));
}

// False when the slot has no memory for the thread.
bool setOwnCalls(platform::ThreadSlot slot, uintptr_t calls) {
  return platform::setThreadSlotValue(slot, reinterpret_cast<void*>(calls));  // NOLINT(performance-no-int-to-ptr)
}

// The slot goes with the module's release; a later call would make another.
void deleteCallsSlot() {
  const platform::ThreadSlot slot = callsSlot.exchange(platform::NO_THREAD_SLOT);
  if (slot != platform::NO_THREAD_SLOT) platform::deleteThreadSlot(slot);
}

// In the child only the forking thread's own calls are inside. Nor is it ending: on POSIX no host code runs while a
// thread ends in the module, so it cannot have forked from there.
[[maybe_unused]] const bool childCountsItselfAlone = platform::afterForkInChild([] {
  threadsInside = static_cast<int>(ownCalls(callsSlot));
  __atomic_store_n(&threadsEnding, 0, __ATOMIC_SEQ_CST);
});

}  // namespace

ModuleCall::ModuleCall() {
  ++threadsInside;
  while (closed) platform::yieldThread();
  const platform::ThreadSlot slot = ownCallsSlot();
  if (slot != platform::NO_THREAD_SLOT && setOwnCalls(slot, ownCalls(slot) + 1)) slot_ = slot;
}

// The slot outlives the call: the module is released only when no thread is inside.
ModuleCall::~ModuleCall() {
  if (slot_ != platform::NO_THREAD_SLOT) (void)setOwnCalls(slot_, ownCalls(slot_) - 1);
  --threadsInside;
}

// Left as they are by the thread sanitizer, so that a thread's end counts itself in and out first and last (see
// endOfThread in thread_record.cpp).
__attribute__((no_sanitize("thread"))) ThreadEnding::ThreadEnding() {
  __atomic_add_fetch(&threadsEnding, 1, __ATOMIC_SEQ_CST);
}

__attribute__((no_sanitize("thread"))) ThreadEnding::~ThreadEnding() {
  __atomic_sub_fetch(&threadsEnding, 1, __ATOMIC_SEQ_CST);
}

bool modReleaseWhenIdle(void (*release)()) {
  const LockGuard guard(releaseLock);
  closed = true;
  const bool idle = threadsInside == 0;
  if (idle) {
    release();
    deleteCallsSlot();
  }
  while (__atomic_load_n(&threadsEnding, __ATOMIC_SEQ_CST) != 0) platform::yieldThread();
  closed = false;
  return idle;
}

}  // namespace zokap
