// A host that returns from main while its other threads are still inside the module, as exit_test.cpp runs it. Built
// three times, as HOST: linking_exit_host links the module, loading_exit_host loads it from ZOKAP_MODULE and never
// unloads it, and early_exit_host links it with early_caller, which calls it before main.
//
//   HOST busy FILE           four threads loop over fltGetStamp and fltInfo of FILE; main returns once each has
//                            been round once
//   HOST blocked FILE        one thread is inside fltInfo, held in its read callback, while main returns. It goes on
//                            only after the C library has run the libraries' destructors, and then describes FILE
//                            once more through the callbacks that it handed over before. It prints what it got.
//   HOST between FILE        as blocked, but the thread waits between its two calls, outside the module.
//
// Nothing here may have a destructor that exit runs while the threads still work, so the threads are detached and
// their state is plain.
#include <dlfcn.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zokap/filter.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "host_record.h"

namespace {

constexpr int BUSY_THREADS = 4;

const char* fileName = nullptr;

struct Exports {
  decltype(&::fltInfo) info;
  decltype(&::fltGetStamp) getStamp;
};

#ifdef ZOKAP_MODULE
template <class Function>
Function exportOf(void* module, const char* name) {
  return reinterpret_cast<Function>(module ? dlsym(module, name) : nullptr);
}

const Exports exports = [] {
  void* module = dlopen(ZOKAP_MODULE, RTLD_NOW | RTLD_LOCAL);
  return Exports{exportOf<decltype(&::fltInfo)>(module, "fltInfo"),
                 exportOf<decltype(&::fltGetStamp)>(module, "fltGetStamp")};
}();
#else
const Exports exports{::fltInfo, ::fltGetStamp};
#endif

void releaseBitmap(const BitmapRecord& bitmap) {
  std::free(bitmap.palette);
  std::free(bitmap.byteTable);
  if ((bitmap.flags & BMF_ALLOCATED) && !(bitmap.flags & BMF_CALLER_MEMORY)) {
    munmap(static_cast<uint8_t*>(bitmap.data) - bitmap.viewOffset, bitmap.storageHandle);
  }
}

int32_t describe(int32_t handle, const ThreadIoRecord* hostRecord) {
  ImageInfoRecord info{};
  InfoRequest request{.fileHandle = handle, .info = &info, .hostRecord = hostRecord};
  return exports.info(&request);
}

// ---------------------------------------------------------------------------------------------------------- busy

std::atomic<int> roundsDone = 0;

void loopOverTheFile() {
  for (bool first = true;; first = false) {
    BitmapRecord stamp{};
    StampRequest stampRequest{.fileName = fileName, .stampBitmap = &stamp};
    if (exports.getStamp(&stampRequest) == STATUS_OK) releaseBitmap(stamp);
    const int file = open(fileName, O_RDONLY | O_CLOEXEC);
    (void)describe(file, nullptr);
    close(file);
    if (first) ++roundsDone;
  }
}

int busy() {
  for (int t = 0; t < BUSY_THREADS; ++t) std::thread(loopOverTheFile).detach();
  while (roundsDone < BUSY_THREADS) std::this_thread::yield();
  return 0;
}

// ----------------------------------------------------------------------------------------------- blocked, between

// Handles as the host's callbacks hand them out. The module's own callbacks cannot read them.
constexpr int32_t HANDLE_OFFSET = 1000;

sem_t waiting;         // the thread waits where its mode says
sem_t pastFinalisers;  // the libraries' destructors have run
sem_t threadDone;      // the thread has printed what it got
bool holdInside = true;
std::atomic<bool> held = false;

void waitForTheExit() {
  sem_post(&waiting);
  while (sem_wait(&pastFinalisers) != 0) {
  }
}

int32_t ZOKAP_CALL hostOpen(const char* name, int32_t /*oflag*/, int32_t /*pmode*/, void* /*userData*/) {
  const int file = open(name, O_RDONLY | O_CLOEXEC);
  return file < 0 ? -1 : file + HANDLE_OFFSET;
}

int32_t ZOKAP_CALL hostRead(int32_t handle, void* buffer, uint32_t count, void* /*userData*/) {
  if (holdInside && !held.exchange(true)) waitForTheExit();
  return static_cast<int32_t>(read(handle - HANDLE_OFFSET, buffer, count));
}

int32_t ZOKAP_CALL hostWrite(int32_t /*handle*/, const void* /*buffer*/, uint32_t /*count*/, void* /*userData*/) {
  return -1;
}

int32_t ZOKAP_CALL hostSeek(int32_t handle, int32_t offset, int32_t origin, void* /*userData*/) {
  return static_cast<int32_t>(lseek(handle - HANDLE_OFFSET, offset, origin));
}

int32_t ZOKAP_CALL hostClose(int32_t handle, void* /*userData*/) { return close(handle - HANDLE_OFFSET); }

const ThreadIoRecord hostRecord = hostRecordOf(hostOpen, hostRead, hostWrite, hostSeek, hostClose);

// No stdio here: the main thread holds it while it waits for this thread.
void describeAcrossTheExit() {
  const int32_t first = describe(hostOpen(fileName, O_RDONLY, 0, nullptr), &hostRecord);
  if (!holdInside) waitForTheExit();
  const int32_t then = describe(hostOpen(fileName, O_RDONLY, 0, nullptr), nullptr);  // keeps the callbacks
  char line[80];
  const int length = std::snprintf(line, sizeof line, "first %d, then %d\n", first, then);
  if (length > 0) (void)!write(STDOUT_FILENO, line, static_cast<size_t>(length));
  sem_post(&threadDone);
}

// exit() runs the functions registered with atexit, the libraries' destructors among them, then flushes the open
// streams (C11 7.22.4.4; glibc and musl both finalise libraries before the flush). So the flush of this stream comes
// after the module's destructor, and holds the main thread there until the other thread is done.
ssize_t holdTheExit(void* /*cookie*/, const char* /*data*/, size_t size) {
  sem_post(&pastFinalisers);
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 60;
  while (sem_timedwait(&threadDone, &deadline) != 0 && errno == EINTR) {
  }
  return static_cast<ssize_t>(size);
}

int acrossTheExit(bool inside) {
  holdInside = inside;
  sem_init(&waiting, 0, 0);
  sem_init(&pastFinalisers, 0, 0);
  sem_init(&threadDone, 0, 0);
  FILE* hold = fopencookie(nullptr, "w", {.read = nullptr, .write = holdTheExit, .seek = nullptr, .close = nullptr});
  if (!hold || setvbuf(hold, nullptr, _IOFBF, BUFSIZ) != 0 || std::fputc('.', hold) == EOF) return 2;
  std::thread(describeAcrossTheExit).detach();
  while (sem_wait(&waiting) != 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !exports.info || !exports.getStamp) return 2;
  fileName = argv[2];
  if (std::strcmp(argv[1], "busy") == 0) return busy();
  if (std::strcmp(argv[1], "blocked") == 0) return acrossTheExit(true);
  if (std::strcmp(argv[1], "between") == 0) return acrossTheExit(false);
  return 2;
}
