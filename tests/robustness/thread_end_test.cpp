// A host's thread may end in the middle of a call: its callback calls pthread_exit, even as the module closes a file,
// or the thread is cancelled in a read. The C library then unwinds the thread through the module, which must give back
// all that the call held, and count the thread out, so that a later unloading still releases everything.
#include <gtest/gtest.h>

#include "robustness/samples.h"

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
