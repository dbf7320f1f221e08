// Which threads are inside the module. A process detach may free what the threads use only when none is, and the
// system does not always say whether the process is ending: on Linux, not when the module was first used before main.
#pragma once

namespace zokap {

// Marks the calling thread as inside the module while it lives. The exports hold one, and so does the end of a thread.
// A thread that comes in while the module is being released waits until it is.
class [[nodiscard]] ModuleCall {
 public:
  ModuleCall();
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;
};

// Runs `release` when no thread is inside the module, and answers whether it did.
bool modReleaseWhenIdle(void (*release)());

}  // namespace zokap
