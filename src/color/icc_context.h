// A Little CMS context whose memory comes from the module's heap and goes with the context.
//
// Little CMS does not survive every failed allocation: some it leaks after, some it crashes on. So it never sees one.
// When the heap refuses, control jumps straight back out of the library, and the context frees the blocks left behind.
#pragma once

#include <lcms2.h>

#include <csetjmp>

#include "platform/spin_lock.h"

namespace zokap {

// Every call of the module's into Little CMS is made while one of these lives. The library takes locks of its own that
// the module cannot reach, one of them in nearly every call, and the C library's time-zone lock where a profile is
// made. A child of fork() would wait for ever on one that a thread of the parent held, so a fork waits until no thread
// is inside a call, while the calls themselves run side by side.
class [[nodiscard]] IccCall {
 public:
  IccCall();
  ~IccCall();
  IccCall(const IccCall&) = delete;
  IccCall& operator=(const IccCall&) = delete;
};

class IccContext {
 public:
  IccContext() = default;
  ~IccContext();
  IccContext(const IccContext&) = delete;
  IccContext& operator=(const IccContext&) = delete;

  // Calls `work(context)`, and answers false when memory ran out. `work` is then abandoned where it stood, so it must
  // hold nothing with a destructor, and nothing that it made may be used.
  template <class Work>
  [[nodiscard]] bool run(const Work& work) {
    const IccCall call;  // taken before the jump's target, so that a jump leaves it held as it was
    if (!open()) return false;
    std::jmp_buf escape;
    escape_ = &escape;
    if (setjmp(escape) == 0) work(context_);
    escape_ = nullptr;
    return !exhausted_;
  }

 private:
  // Stands before each block of the library's, and links them in a ring.
  struct alignas(double) Block {
    Block* next = this;
    Block* previous = this;

    void linkAfter(Block& other);
    void unlink() const;
  };

  bool open();

  static void* allocate(cmsContext context, cmsUInt32Number size);
  static void* reallocate(cmsContext context, void* memory, cmsUInt32Number size);
  static void release(cmsContext context, void* memory);

  cmsContext context_ = nullptr;
  Block blocks_;
  std::jmp_buf* escape_ = nullptr;
  bool exhausted_ = false;
};

}  // namespace zokap
