#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <latch>
#include <optional>
#include <thread>

#include "platform/hot_key_window.h"
#include "runtime/hot_key.h"
#include "runtime/io.h"
#include "runtime/module_calls.h"
#include "runtime/thread_record.h"
#include "support/memory_files.h"
#include "support/resources.h"

namespace zokap {
namespace {

TEST(ThreadRecord, EachThreadSeesOnlyItsOwnCallbacks) {
  constexpr uint8_t THREADS = 8;
  std::latch adopted(THREADS);
  std::vector<std::jthread> threads;
  for (uint8_t id = 0; id < THREADS; ++id) {
    threads.emplace_back([id, &adopted] {
      test::MemoryFiles files;
      files["file"] = {id};
      thrAdoptHostRecord(files.record());
      adopted.arrive_and_wait();
      uint8_t byte = 0xFF;
      EXPECT_TRUE(ioReadExactly(File::openForRead("file").handle(), &byte, 1));
      EXPECT_EQ(byte, id);
    });
  }
}

// Runs `body` on a new thread that has the id `id`, which the kernel hands out again when told that the id before it
// was the last one used. False where the test may not tell it, or when other processes keep taking the id.
template <class Body>
bool onThreadWithId(pid_t id, Body body) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ofstream lastId("/proc/sys/kernel/ns_last_pid");
    if (!(lastId << id - 1 << std::flush)) return false;
    pid_t got = 0;
    std::thread([&] {
      got = gettid();
      if (got == id) body();
    }).join();
    if (got == id) return true;
  }
  return false;
}

int32_t ZOKAP_CALL countingOpen(const char* /*name*/, int32_t /*oflag*/, int32_t /*pmode*/, void* calls) {
  ++*static_cast<int*>(calls);
  return -1;
}

// The host's data for a thread's callbacks may be gone with the thread, so nothing of its record may outlive it: not
// its memory, and not its callbacks, which a later thread with the same id would otherwise be given.
TEST(ThreadRecord, EndsWithItsThread) {
  const test::ResourceWatch watch;
  constexpr int ROUNDS = 5;
  int staleCalls = 0;
  const ThreadIoRecord host{.openFn = countingOpen, .openUserData = &staleCalls, .xResolution = 300};
  for (int round = 0; round < ROUNDS; ++round) {
    pid_t ended = 0;
    std::thread([&] {
      ended = gettid();
      thrAdoptHostRecord(&host);
    }).join();
    EXPECT_EQ(watch.live, 0) << "the record of the thread that ended";
    const bool reused = onThreadWithId(ended, [] {
      EXPECT_EQ(thrGetXResolution(), 150);
      EXPECT_EQ(ioOpen("", IO_RDONLY, 0), -1);
    });
    if (!reused) GTEST_SKIP() << "cannot have the kernel hand out a thread id again";
  }
  EXPECT_EQ(staleCalls, 0) << "in " << ROUNDS << " threads with the id of one that ended";
}

TEST(ThreadRecord, TakesItsThreadsHotKeyWithIt) {
  platform::Window window = nullptr;
  std::thread([&] {
    const HotKeyCallback keep = [](int32_t, uint32_t, void*) ZOKAP_CALL -> int32_t { return 1; };
    EXPECT_EQ(hotKeySet('K', 0, keep, nullptr), STATUS_OK);
    window = thrCurrentRecord().hotKeyWindow;
  }).join();
  EXPECT_TRUE(window);
  EXPECT_FALSE(platform::isWindow(window));
}

// A child of fork() has only the thread that forked, under an id of its own. The other threads' records end there; the
// forking thread keeps its own, which still ends with it.
TEST(ThreadRecord, InAChildOfForkOnlyTheForkingThreadHasOne) {
  thrOwnRecord();  // the main thread's: a record and an entry, as each record below
  platform::Ledger ledger;
  platform::activeLedger = &ledger;
  const ThreadIoRecord host{.xResolution = 300};
  std::latch made(2);
  std::latch forked(1);
  std::jthread other([&] {
    thrAdoptHostRecord(&host);
    made.count_down();
    forked.wait();
  });
  int status = -1;
  std::thread([&] {
    thrAdoptHostRecord(&host);
    made.arrive_and_wait();
    const pid_t child = fork();
    if (child == 0) {
      const bool othersEnded = ledger.live == 0 && thrGetXResolution() == 300;  // the main thread's and the other's
      thrEndThread();
      _exit(othersEnded && ledger.live == -2 ? 0 : 1);
    }
    forked.count_down();
    waitpid(child, &status, 0);
  }).join();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  other.join();
  EXPECT_EQ(ledger.live, 0);
  platform::activeLedger = nullptr;
}

// The forking thread may fork from a callback, inside the module, while other threads are inside too. In the child only
// its own calls may keep the module from being released, or unloading it there would leave its slot behind.
TEST(ThreadRecord, InAChildOfForkOnlyTheForkingThreadsCallsAreInside) {
  std::latch inside(1);
  std::latch forked(1);
  std::jthread other([&] {
    const ModuleCall call;
    inside.count_down();
    forked.wait();
  });
  inside.wait();
  std::optional<ModuleCall> call(std::in_place);
  const pid_t child = fork();
  if (child == 0) {
    constexpr auto RELEASE = [] {};
    if (modReleaseWhenIdle(RELEASE)) _exit(1);  // released under the forking thread's own call
    call.reset();
    _exit(modReleaseWhenIdle(RELEASE) ? 0 : 2);
  }
  call.reset();
  forked.count_down();
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zokap
