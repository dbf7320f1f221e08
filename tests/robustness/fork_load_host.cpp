// A host that forks while its workers load files inside the module, as fork_test.cpp runs it. It loads the module
// with dlopen.
//
//   fork_load_host MODULE WORKERS FORKS FROM LOCK FILE...
//
// WORKERS threads load the FILEs in turn, over and over, through the host's callbacks; the first FILE should take the
// module into Little CMS. Meanwhile FORKS children are forked one after another, FROM:
//   main    the main thread
//   rows    a worker's row callback, inside the module
//   read    a worker's read callback, inside the module
// Each child loads the first FILE once, leaves the module, unloads it and ends its thread, the only one it has, so it
// exits with 0. A child that has not exited within a time limit hangs and is killed.
//
// LOCK is `none`, or says when the host registers a fork handler that takes its own mutex: `after` or `before` it
// loads the module. Workers then hold that mutex across each load, and only main forks.
//
// It prints "hung H, crashed C, failed F, deadlocked D". D is 1 when a fork did not return within a time limit; the
// host then stops there.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zokap/filter.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "host_record.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto CHILD_TIME_LIMIT = std::chrono::seconds(10);
constexpr auto FORK_TIME_LIMIT = std::chrono::seconds(30);
constexpr uint32_t READ_BUFFER_SIZE = 512;  // several reads for each load, so that a read callback can fork

enum class From { MAIN, ROWS, READ };
enum class Lock { NONE, AFTER, BEFORE };

From from = From::MAIN;
Lock lock = Lock::NONE;
std::vector<const char*> files;
void* module = nullptr;
decltype(&::fltInfo) info = nullptr;
decltype(&::fltLoad) load = nullptr;

pthread_mutex_t hostLock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> forkWaits = false;  // for the host's lock, which workers then leave to it

std::atomic<int> forksLeft = 0;
std::atomic<bool> forking = false;  // a callback that claims it forks next
std::atomic<bool> stop = false;
std::atomic<int> hung = 0;
std::atomic<int> crashed = 0;
std::atomic<int> failed = 0;
std::atomic<Clock::rep> lastFork = 0;  // when a fork last returned

// Set in a child only, which has one thread.
bool inChild = false;
bool childLoaded = false;

void forkFromCallback();

int32_t ZOKAP_CALL hostRead(int32_t handle, void* buffer, uint32_t count, void* /*userData*/) {
  if (from == From::READ) forkFromCallback();
  return plainRead(handle, buffer, count, nullptr);
}

const ThreadIoRecord hostRecord = hostRecordOf(plainOpen, hostRead, refusedWrite, plainSeek, plainClose);

int32_t ZOKAP_CALL takeRows(ImageInfoRecord* /*info*/, BitmapRecord* /*bitmap*/, uint8_t* /*rows*/, uint32_t /*flags*/,
                            int32_t /*firstRow*/, int32_t /*rowCount*/, void* /*userData*/) {
  if (from == From::ROWS) forkFromCallback();
  return STATUS_OK;
}

bool loadFile(const char* name) {
  const int32_t loaded = loadThrough(info, load, name, takeRows, READ_BUFFER_SIZE, hostRecord);
  return loaded == STATUS_OK || loaded == STATUS_COMPLETE;
}

// Outside the module, on the child's one thread.
[[noreturn]] void endChild() {
  if (!childLoaded) _exit(3);
  if (dlclose(module) != 0) _exit(4);
  pthread_exit(nullptr);
}

// Polls, because a child that hangs must not hang the parent too.
void await(pid_t child) {
  if (child < 0) {
    ++failed;
    return;
  }
  int status = 0;
  const auto deadline = Clock::now() + CHILD_TIME_LIMIT;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (Clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ++hung;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFSIGNALED(status)) ++crashed;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) ++failed;
}

pid_t forkAndLoad() {
  const pid_t child = fork();
  lastFork = Clock::now().time_since_epoch().count();
  if (child == 0) {
    inChild = true;
    childLoaded = loadFile(files.front());
  }
  return child;
}

void forkFromCallback() {
  if (inChild || forking.exchange(true)) return;
  if (forksLeft > 0) {
    const pid_t child = forkAndLoad();
    if (child == 0) return;  // the child goes on with the load it forked from, then ends
    await(child);
    if (--forksLeft == 0) stop = true;
  }
  forking = false;
}

void* work(void* first) {
  for (auto turn = reinterpret_cast<uintptr_t>(first); !stop; ++turn) {
    while (forkWaits) sched_yield();
    if (lock != Lock::NONE) pthread_mutex_lock(&hostLock);
    (void)loadFile(files[turn % files.size()]);
    if (lock != Lock::NONE) pthread_mutex_unlock(&hostLock);
    if (inChild) endChild();
  }
  return nullptr;
}

void registerHostHandler() {
  const auto release = [] {
    forkWaits = false;
    pthread_mutex_unlock(&hostLock);
  };
  pthread_atfork(
      [] {
        forkWaits = true;
        pthread_mutex_lock(&hostLock);
      },
      release, release);
}

void openModule(const char* path) {
  const LoadedModule opened = openModuleOrEnd(path);
  module = opened.handle;
  info = opened.info;
  load = opened.load;
}

void report(int deadlocked) {
  std::printf("hung %d, crashed %d, failed %d, deadlocked %d\n", hung.load(), crashed.load(), failed.load(),
              deadlocked);
  std::fflush(stdout);
}

// A parent that deadlocks in fork() cannot join its threads.
void* watchForks(void* /*unused*/) {
  while (!stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Clock::now().time_since_epoch().count() - lastFork > Clock::duration(FORK_TIME_LIMIT).count()) {
      report(1);
      _exit(0);
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) return 2;
  const int workers = std::atoi(argv[2]);
  forksLeft = std::atoi(argv[3]);
  const std::string_view named = argv[4];
  from = named == "rows" ? From::ROWS : named == "read" ? From::READ : From::MAIN;
  const std::string_view locked = argv[5];
  lock = locked == "after" ? Lock::AFTER : locked == "before" ? Lock::BEFORE : Lock::NONE;
  if (lock != Lock::NONE) from = From::MAIN;  // a callback that forked would wait for the lock that it holds
  files.assign(argv + 6, argv + argc);

  if (lock == Lock::BEFORE) registerHostHandler();
  openModule(argv[1]);
  if (lock == Lock::AFTER) registerHostHandler();

  lastFork = Clock::now().time_since_epoch().count();
  // POSIX threads, which a child's main thread can end with: it unwinds, and a joinable std::thread would not let it.
  pthread_t watch{};
  pthread_create(&watch, nullptr, watchForks, nullptr);
  std::vector<pthread_t> threads(workers);
  for (uintptr_t t = 0; t < threads.size(); ++t) pthread_create(&threads[t], nullptr, work, reinterpret_cast<void*>(t));
  if (from == From::MAIN) {
    for (; forksLeft > 0; --forksLeft) {
      const pid_t child = forkAndLoad();
      if (child == 0) endChild();
      await(child);
    }
    stop = true;
  }
  for (const pthread_t thread : threads) pthread_join(thread, nullptr);
  pthread_join(watch, nullptr);
  report(0);
  dlclose(module);
  return 0;
}
