// The module in a child of fork(), which has only the thread that forked. A lock that another thread held at that
// moment would never be released there, so every lock of the module is listed here: the forking thread takes them all
// in the order of their ranks before the fork, and releases them in parent and child after it. A thread that waits for
// one of them meanwhile must not hold what another fork handler waits for, so a host's handler that takes a lock held
// across calls into the module has to run first, registered after the module was loaded. Windows has no fork.
#pragma once

#include <cstdint>

#include "platform/spin_lock.h"

namespace zokap::platform {

// The order in which the module's locks nest: one may be taken while one of an earlier rank is held, never the reverse.
enum class LockRank : uint8_t {
  RELEASE,  // the module's release at its last process detach
  STRIP_MODULES,
  THREAD_RECORDS,
  THREAD_VALUES,
  ICC_CALLS,
  CONVERTERS,
  WINDOWS,
  COUNT
};

using LockAction = void (*)();

// Called once for each rank while the module loads, before any thread can take its locks. Answers true, so that a
// constant can be initialised with it.
bool holdAcrossFork(LockRank rank, LockAction takeAll, LockAction releaseAll);

template <SpinLock& lock>
bool holdAcrossFork(LockRank rank) {
  return holdAcrossFork(
      rank, [] { lock.lock(); }, [] { lock.unlock(); });
}

// Runs in the child, on its one thread, once the locks are free again. At most a few, registered while the module
// loads.
bool afterForkInChild(LockAction handler);

}  // namespace zokap::platform
