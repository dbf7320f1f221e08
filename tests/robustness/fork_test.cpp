// A child of fork() has only the thread that forked. Whatever lock another thread held at that moment must still be
// free in the child, so that it can use the module.
#include <gtest/gtest.h>

#include <cstdio>

#include "robustness/samples.h"

namespace zokap::test {
namespace {

constexpr const char* CLEAN = "hung 0, crashed 0, failed 0, deadlocked 0\n";
// Each child of a loading host builds a colour transform, and each fork waits for those that the workers are building.
constexpr int LOADING_FORKS = 20;

TEST(Fork, ChildOfAHostWhoseThreadsComeAndGoUsesTheModule) {
  if (ZOKAP_FORKS == 0) GTEST_SKIP() << "a child may find the sanitizer's own allocator locked";
  const TempDir folder;
  writeFile(folder / "file", samples().front().file);
  const TempDir::Outcome outcome =
      folder.run(std::string("'") + ZOKAP_FORK_HOST + "' file " + std::to_string(ZOKAP_FORKS));
  EXPECT_EQ(outcome.out, "hung 0, failed 0\n") << outcome.err;
}

// A folder with the files that fork_load_host's workers load: the YCCK sample takes them into Little CMS.
class LoadingHost {
 public:
  LoadingHost() {
    writeFile(folder_ / "ycck", ycckSample().file);
    writeFile(folder_ / "rgb", samples().front().file);
  }

  TempDir::Outcome run(int workers, int forks, const char* from, const char* lock) const {
    return folder_.run(std::string("'") + ZOKAP_FORK_LOAD_HOST + "' '" + ZOKAP_MODULE_FILE + "' " +
                       std::to_string(workers) + " " + std::to_string(forks) + " " + from + " " + lock + " ycck rgb");
  }

 private:
  TempDir folder_;
};

// Forked from outside the module and from a callback inside it, while workers are in Little CMS among other places,
// each child loads once, unloads the module and ends its thread.
TEST(Fork, ChildOfAHostWhoseWorkersLoadUsesTheModuleAndUnloadsIt) {
  if (ZOKAP_FORKS == 0) GTEST_SKIP() << "a child may find the sanitizer's own allocator locked";
  const LoadingHost host;
  for (const char* from : {"main", "rows", "read"}) {
    const TempDir::Outcome outcome = host.run(8, LOADING_FORKS, from, "none");
    EXPECT_EQ(outcome.out, CLEAN) << "forked from " << from << "\n" << outcome.err;
  }
}

// The module's fork handler holds its locks until the fork is done, so a host's handler that takes a lock of the
// host's must run before it, as the README asks: registered after the module was loaded. Then a host whose workers
// hold that lock across their calls forks, and its children use the module.
TEST(Fork, HostWhoseHandlerTakesTheLockOfItsCallsForksWhenTheHandlerCameLast) {
  if (ZOKAP_FORKS == 0) GTEST_SKIP() << "a child may find the sanitizer's own allocator locked";
  const TempDir::Outcome outcome = LoadingHost().run(8, LOADING_FORKS, "main", "after");
  EXPECT_EQ(outcome.out, CLEAN) << outcome.err;
}

// The figures for a change of the fork handlers, too many forks for every run: run with
// --gtest_also_run_disabled_tests --gtest_filter=Fork.DISABLED_Probe
TEST(Fork, DISABLED_Probe) {
  constexpr int FORKS = 450;         // for each way and number of workers: 2,700 in all
  constexpr int LOCKED_FORKS = 100;  // enough to see a parent deadlock
  const LoadingHost host;
  for (const int workers : {8, 32}) {
    for (const char* from : {"main", "rows", "read"}) {
      std::printf("%2d workers, from %-4s: %s", workers, from, host.run(workers, FORKS, from, "none").out.c_str());
    }
    for (const char* lock : {"after", "before"}) {
      std::printf("%2d workers, lock %-6s: %s", workers, lock,
                  host.run(workers, LOCKED_FORKS, "main", lock).out.c_str());
    }
  }
}

}  // namespace
}  // namespace zokap::test
