// Threads that work at the same time, each with its own I/O callbacks. The `threads` preset also sees the races that do
// not happen to change a result.
#include <latch>
#include <thread>

#include "robustness/operations.h"

namespace zokap::test {
namespace {

constexpr size_t THREADS = 8;

using Job = std::function<Outcome()>;

// Strips are coded by modules that are loaded for the first such bitmap and unloaded with the last.
Outcome throughStrips(int bits) {
  TestBitmap bitmap(randomPixels(40, 40, bits), bits, Storage::Strips);
  Outcome outcome;
  for (int y = 0; y < bitmap->height; ++y) std::ranges::copy(bitmap.row(y), std::back_inserter(outcome.received));
  return outcome;
}

std::vector<Job> allJobs() {
  std::vector<Job> jobs;
  for (const auto subjects : {std::span(samples()), std::span(&ycckSample(), 1)}) {
    for (const Case& c : casesOf(subjects)) {
      jobs.emplace_back([c] { return c.runUndisturbed(); });
      if (jobs.size() % 10 == 0) jobs.emplace_back([bits = jobs.size() % 20 ? 1 : 24] { return throughStrips(bits); });
    }
  }
  return jobs;
}

TEST(Threads, GetTheResultsOfOneAlone) {
  const std::vector<Job> jobs = allJobs();
  std::vector outcomes(THREADS, std::vector<Outcome>(jobs.size()));
  std::latch start(THREADS);
  std::vector<std::jthread> threads;
  for (size_t t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      // In pairs, so that each job meets both itself and others.
      const size_t first = t / 2 * 2 * jobs.size() / THREADS;
      start.arrive_and_wait();
      for (size_t i = first; i < first + jobs.size(); ++i) outcomes[t][i % jobs.size()] = jobs[i % jobs.size()]();
    });
  }
  threads.clear();

  for (size_t i = 0; i < jobs.size(); ++i) {
    const Outcome alone = jobs[i]();
    EXPECT_GE(alone.status, 0) << "job " << i;
    for (const auto& ofThread : outcomes) EXPECT_EQ(ofThread[i], alone) << "job " << i;
  }
}

}  // namespace
}  // namespace zokap::test
