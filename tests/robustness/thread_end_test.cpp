// A host's thread may end in the middle of a call: its callback calls pthread_exit, even as the module closes a file,
// or the thread is cancelled in a read. The C library then unwinds the thread through the module, which must give back
// all that the call held, and count the thread out, so that a later unloading still releases everything.
#include <gtest/gtest.h>
#include <pthread.h>

#include "robustness/operations.h"
#include "robustness/samples.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

TEST(ThreadEnd, InsideACallbackLeavesNothingHeldOrOpen) {
  const TempDir folder;
  // Large enough for many reads of the host's 1,024 bytes and many strips.
  const Picture picture = noisePicture(320, 240, 24);
  writeFile(folder / "sequential", savePicture(picture, FMT_JPEG_420, 75));
  writeFile(folder / "progressive", savePicture(picture, FMT_JPEG_422, 75, 5));
  for (const char* file : {"sequential", "progressive"}) {
    for (const std::string way : {"exit-read", "exit-rows", "exit-close", "cancel-read"}) {
      if (way == "cancel-read" && ZOKAP_CANCELS == 0) continue;
      const TempDir::Outcome outcome = folder.run(std::string("'") + ZOKAP_THREAD_END_HOST + "' " + file + " " + way +
                                                  " " + std::to_string(ZOKAP_THREAD_ENDS) + " || echo \"status $?\"");
      EXPECT_EQ(outcome.out, "finished 0, later 2, files left 0, heap steady; unloaded; reloaded 2\n")
          << file << ", " << way << "\n"
          << outcome.err;
    }
  }
}

// A change that the thread's end cuts short is put back as the unwinding passes, as it is when a write fails. The pages
// are as they were, or as the whole change makes them when it had linked its page already; new bytes may be left after
// the old ones, where nothing points at them.
TEST(ThreadEnd, InAWriteOfAChangeLeavesThePagesAsTheyWereOrChanged) {
  for (const Case& c : casesOf(samples())) {
    if (c.operation.access != Access::Changes) continue;
    SCOPED_TRACE(c);
    const Blob before = contentsOf(c.sample, c.sample.file);
    const Blob changed = contentsOf(c.sample, c.runUndisturbed().file);
    for (int n = 1; !HasFailure(); ++n) {
      SCOPED_TRACE("the thread ends in write " + std::to_string(n));
      const ResourceWatch watch;
      Host host = c.host();
      bool ended = false;
      host.files.fault = [&, writes = 0](MemoryFiles::Call call) mutable {
        if (call == MemoryFiles::Call::Write && ++writes == n) {
          ended = true;
          pthread_exit(nullptr);
        }
        return MemoryFiles::Fault::None;
      };
      struct Run {
        const Case& c;
        Host& host;
      } run{c, host};
      pthread_t thread{};
      ASSERT_EQ(pthread_create(
                    &thread, nullptr,
                    [](void* argument) -> void* {
                      Run& of = *static_cast<Run*>(argument);
                      (void)of.c.run(of.host);
                      return nullptr;
                    },
                    &run),
                0);
      pthread_join(thread, nullptr);
      if (!ended) break;
      const Blob contents = contentsOf(c.sample, host.file());
      EXPECT_TRUE(contents == before || contents == changed);
    }
  }
}

// A thread that ends calls into the module for its record, perhaps just as the host unloads the module. The unloading
// must still release everything and wait for such threads, so that none calls into the module once it is gone.
TEST(ThreadEnd, AsTheModuleIsUnloadedNeverCallsIntoIt) {
  const TempDir folder;
  writeFile(folder / "file", samples().front().file);
  const std::string cycles = std::to_string(ZOKAP_UNLOAD_CYCLES);
  const TempDir::Outcome outcome =
      folder.run(std::string("'") + ZOKAP_THREAD_END_HOST + "' file unload " + cycles + " || echo \"status $?\"");
  EXPECT_EQ(outcome.out, "cycles " + cycles + "\n") << outcome.err;
}

}  // namespace
}  // namespace zokap::test
