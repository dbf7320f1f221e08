#include "runtime/module_calls.h"

#include <atomic>

#include "platform/fork.h"
#include "platform/spin_lock.h"

namespace zokap {
namespace {

// Sequentially consistent, because releasing is a handshake: the releaser marks the module closed and then counts the
// threads inside, while each thread counts itself in and then looks for the mark. One of the two sees the other.
constinit std::atomic<int> threadsInside = 0;
constinit std::atomic<bool> closed = false;
// Held while the module is closed, so that a child of fork() never finds it closed.
constinit SpinLock releaseLock;

[[maybe_unused]] const bool releaseLockForks = platform::holdAcrossFork<releaseLock>(platform::LockRank::RELEASE);

}  // namespace

ModuleCall::ModuleCall() {
  ++threadsInside;
  while (closed) platform::yieldThread();
}

ModuleCall::~ModuleCall() { --threadsInside; }

bool modReleaseWhenIdle(void (*release)()) {
  const LockGuard guard(releaseLock);
  closed = true;
  const bool idle = threadsInside == 0;
  if (idle) release();
  closed = false;
  return idle;
}

}  // namespace zokap
