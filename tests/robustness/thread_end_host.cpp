// A host whose threads end inside the module, as thread_end_test.cpp runs it. It loads the module from ZOKAP_MODULE.
//
//   thread_end_host FILE WAY THREADS
//
// One thread makes its record with a load of FILE and waits. Then THREADS threads each load FILE and end in the middle
// of it, in one WAY:
//   exit-read     the read callback calls pthread_exit, well into the file
//   exit-rows     the row callback calls pthread_exit at the second strip
//   exit-close    the close callback closes the file and calls pthread_exit, as the load ends
//   cancel-read   the read callback blocks in read(), a cancellation point, and main cancels the thread
// Every load opens FILE through the host's open callback, so the module owns the handle. Then main loads FILE once
// more, unloads the module, lets the waiting thread end, loads the module again and loads FILE a last time. It prints
// how many of the loads that were to end came back, the status of the two later loads, the handles left open, whether
// the heap grew by more than a kilobyte for each thread that ended, and that the waiting thread ended. Neither may the
// unloaded module be called as that thread ends, nor may a thread that ended inside it keep it from being released.
//
//   thread_end_host FILE unload CYCLES
//
// Loads the module, has 16 threads describe FILE and lets them all end at once while main unloads the module, CYCLES
// times. Ending threads call into the module for their records. It prints how many cycles it went through.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <unistd.h>
#include <zokap/filter.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host_record.h"

namespace {

enum class Way { EXIT_READ, EXIT_ROWS, EXIT_CLOSE, CANCEL_READ };

constexpr int READS_BEFORE_ENDING = 6;
constexpr unsigned TIME_LIMIT_SECONDS = 60;  // a hang ends the host, and the test sees it fail
constexpr size_t HEAP_BYTES_PER_THREAD = 1024;

const char* fileName = nullptr;
Way way = Way::EXIT_READ;
void* module = nullptr;
decltype(&::fltInfo) info = nullptr;
decltype(&::fltLoad) load = nullptr;
int neverWritten[2];  // a pipe
sem_t blocked;
sem_t released;
std::atomic<int> finished = 0;  // ending threads whose load came back

// Each ending thread counts its own reads; the other threads never end early.
thread_local bool ending = false;
thread_local int reads = 0;

int32_t ZOKAP_CALL hostRead(int32_t handle, void* buffer, uint32_t count, void* /*userData*/) {
  if (ending && ++reads == READS_BEFORE_ENDING) {
    if (way == Way::EXIT_READ) pthread_exit(nullptr);
    if (way == Way::CANCEL_READ) {
      sem_post(&blocked);
      char byte = 0;
      (void)!read(neverWritten[0], &byte, 1);
    }
  }
  return plainRead(handle, buffer, count, nullptr);
}

int32_t ZOKAP_CALL hostClose(int32_t handle, void* /*userData*/) {
  const int32_t closed = close(handle);
  if (ending && way == Way::EXIT_CLOSE) pthread_exit(nullptr);
  return closed;
}

const ThreadIoRecord hostRecord = hostRecordOf(plainOpen, hostRead, refusedWrite, plainSeek, hostClose);

int32_t ZOKAP_CALL takeRows(ImageInfoRecord* /*info*/, BitmapRecord* /*bitmap*/, uint8_t* /*rows*/, uint32_t /*flags*/,
                            int32_t firstRow, int32_t /*rowCount*/, void* /*userData*/) {
  if (ending && way == Way::EXIT_ROWS && firstRow > 0) pthread_exit(nullptr);
  return STATUS_OK;
}

void openModule() {
  const LoadedModule opened = openModuleOrEnd(ZOKAP_MODULE);
  module = opened.handle;
  info = opened.info;
  load = opened.load;
}

int32_t loadFile() { return loadThrough(info, load, fileName, takeRows, 1024, hostRecord); }

void* loadAndEnd(void* /*unused*/) {
  ending = true;
  (void)loadFile();
  ++finished;
  return nullptr;
}

void* loadAndWait(void* /*unused*/) {
  (void)loadFile();
  sem_post(&blocked);
  sem_wait(&released);
  return nullptr;
}

void* loadOnce(void* status) {
  *static_cast<int32_t*>(status) = loadFile();
  return nullptr;
}

int32_t loadOnAThread() {
  int32_t status = 0;
  pthread_t thread{};
  pthread_create(&thread, nullptr, loadOnce, &status);
  pthread_join(thread, nullptr);
  return status;
}

constexpr int UNLOADING_THREADS = 16;
std::atomic<int> described = 0;
std::atomic<bool> mayEnd = false;

void* describeAndEnd(void* /*unused*/) {
  ImageInfoRecord record{};
  const int file = open(fileName, O_RDONLY | O_CLOEXEC);
  InfoRequest request{.fileHandle = file, .info = &record, .hostRecord = &hostRecord};
  (void)info(&request);
  close(file);
  ++described;
  while (!mayEnd) sched_yield();  // a spin that gives way, or sixteen of them starve main on a busy machine
  return nullptr;
}

int unloadWhileThreadsEnd(int cycles) {
  int done = 0;
  for (; done < cycles; ++done) {
    openModule();
    described = 0;
    mayEnd = false;
    pthread_t threads[UNLOADING_THREADS];
    for (pthread_t& thread : threads) pthread_create(&thread, nullptr, describeAndEnd, nullptr);
    while (described != UNLOADING_THREADS) sched_yield();
    mayEnd = true;
    dlclose(module);
    for (pthread_t thread : threads) pthread_join(thread, nullptr);
  }
  return done;
}

long openFiles() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  fileName = argv[1];
  const std::string named = argv[2];
  way = named == "exit-rows"     ? Way::EXIT_ROWS
        : named == "exit-close"  ? Way::EXIT_CLOSE
        : named == "cancel-read" ? Way::CANCEL_READ
                                 : Way::EXIT_READ;
  const int threads = std::atoi(argv[3]);
  alarm(TIME_LIMIT_SECONDS);
  if (named == "unload") {
    std::printf("cycles %d\n", unloadWhileThreadsEnd(threads));
    return 0;
  }
  sem_init(&blocked, 0, 0);
  sem_init(&released, 0, 0);
  if (pipe(neverWritten) != 0) return 1;
  openModule();

  pthread_t waiting{};
  pthread_create(&waiting, nullptr, loadAndWait, nullptr);
  sem_wait(&blocked);
  (void)loadOnAThread();  // the heap's arenas settle
  const long filesBefore = openFiles();
  const size_t heapBefore = mallinfo2().uordblks;
  for (int i = 0; i < threads; ++i) {
    pthread_t thread{};
    pthread_create(&thread, nullptr, loadAndEnd, nullptr);
    if (way == Way::CANCEL_READ) {
      sem_wait(&blocked);
      pthread_cancel(thread);
    }
    pthread_join(thread, nullptr);
  }
  const size_t heapAfter = mallinfo2().uordblks;
  const bool heapSteady = heapAfter < heapBefore + HEAP_BYTES_PER_THREAD * threads;
  const long filesLeft = openFiles() - filesBefore;
  const int32_t later = loadOnAThread();
  std::printf("finished %d, later %d, files left %ld, heap %s; ", finished.load(), later, filesLeft,
              heapSteady ? "steady" : "grew");
  std::fflush(stdout);

  dlclose(module);
  sem_post(&released);
  pthread_join(waiting, nullptr);
  std::printf("unloaded; ");
  std::fflush(stdout);
  openModule();
  std::printf("reloaded %d\n", loadOnAThread());
  dlclose(module);
  return 0;
}
