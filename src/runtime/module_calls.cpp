#include "runtime/module_calls.h"

#include <atomic>

#include "platform/fork.h"
#include "platform/spin_lock.h"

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

// A thread that was ending at the fork is not in the child, which must not wait for it. The one thread there is not
// ending: fork() is not called from the module.
[[maybe_unused]] const bool childForgetsEndings =
    platform::afterForkInChild([] { __atomic_store_n(&threadsEnding, 0, __ATOMIC_SEQ_CST); });

}  // namespace

ModuleCall::ModuleCall() {
  ++threadsInside;
  while (closed) platform::yieldThread();
}

ModuleCall::~ModuleCall() { --threadsInside; }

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
  if (idle) release();
  while (__atomic_load_n(&threadsEnding, __ATOMIC_SEQ_CST) != 0) platform::yieldThread();
  closed = false;
  return idle;
}

}  // namespace zokap
