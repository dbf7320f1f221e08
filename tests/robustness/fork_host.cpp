// A host that forks while its other threads come and go inside the module, as fork_test.cpp runs it. It links the
// module.
//
//   fork_host FILE FORKS     four threads each start short-lived threads, one after another, that describe FILE
//                            through the host's callbacks, so records are made and found all the time. Meanwhile
//                            main forks FORKS times; each child describes FILE once more, through the host's callbacks,
//                            and exits. A child that has not exited within a time limit hangs and is killed. It prints
//                            "hung H, failed F".
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zokap/filter.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host_record.h"

namespace {

constexpr int CHURNING_THREADS = 4;
constexpr auto CHILD_TIME_LIMIT = std::chrono::seconds(5);

const char* fileName = nullptr;

const ThreadIoRecord hostRecord = hostRecordOf(plainOpen, plainRead, refusedWrite, plainSeek, plainClose);

bool describe() {
  const int file = plainOpen(fileName, O_RDONLY, 0, nullptr);
  ImageInfoRecord info{};
  InfoRequest request{.fileHandle = file, .info = &info, .hostRecord = &hostRecord};
  const bool described = fltInfo(&request) == STATUS_OK;
  close(file);
  return described;
}

std::atomic<bool> stop = false;

void churn() {
  while (!stop) std::thread(describe).join();
}

// Polls, because a child that hangs must not hang the parent too.
bool exitsInTime(pid_t child, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + CHILD_TIME_LIMIT;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  fileName = argv[1];
  const int forks = std::atoi(argv[2]);
  std::vector<std::thread> threads;
  for (int t = 0; t < CHURNING_THREADS; ++t) threads.emplace_back(churn);

  int hung = 0;
  int failed = 0;
  for (int i = 0; i < forks; ++i) {
    const pid_t child = fork();
    if (child == 0) _exit(describe() ? 0 : 1);
    int status = 0;
    if (child < 0) {
      ++failed;
    } else if (!exitsInTime(child, status)) {
      ++hung;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failed;
    }
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();
  std::printf("hung %d, failed %d\n", hung, failed);
  return 0;
}
