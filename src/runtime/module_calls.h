// Which threads are inside the module. A process detach may free what the threads use only when none is, and the
// system does not always say whether the process is ending: on Linux, not when the module was first used before main.
#pragma once

#include "platform/threads.h"

namespace zokap {

// Marks the calling thread as inside the module while it lives. The exports hold one. A thread that comes in while the
// module is being released waits until it is.
class [[nodiscard]] ModuleCall {
 public:
  ModuleCall();
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;

 private:
  // Where the call is in the thread's own count; none when the count had no memory.
  platform::ThreadSlot slot_ = platform::NO_THREAD_SLOT;
};

// Marks the calling thread as ending inside the module, where its thread slot or DllMain brought it. An ending never
// waits: a thread that ends while the module is being unloaded would run on into code that is about to be unmapped.
// Instead the release waits for the endings.
class [[nodiscard]] ThreadEnding {
 public:
  ThreadEnding();
  ~ThreadEnding();
  ThreadEnding(const ThreadEnding&) = delete;
  ThreadEnding& operator=(const ThreadEnding&) = delete;
};

// Runs `release` when no thread is inside the module, and answers whether it did. Either way it returns only once no
// thread is ending inside the module. `release` must first make sure that no more threads end there.
bool modReleaseWhenIdle(void (*release)());

}  // namespace zokap
