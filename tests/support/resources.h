// Watching the module's resources from a test: leaks, failing allocations, and what fresh memory holds.
#pragma once

#include <gtest/gtest.h>

#include "platform/ledger.h"
#include "runtime/thread_record.h"

namespace zokap::test {

// While it lives, resources are counted; when it ends, all that were acquired meanwhile must have been released.
class ResourceWatch : public platform::Ledger {
 public:
  ResourceWatch() {
    thrOwnRecord();  // lives as long as the thread, so it is no leak
    outer_ = platform::activeLedger.exchange(this);
  }
  ~ResourceWatch() {
    platform::activeLedger = outer_;
    EXPECT_EQ(live, 0) << "resources leaked";
  }
  ResourceWatch(const ResourceWatch&) = delete;
  ResourceWatch& operator=(const ResourceWatch&) = delete;

  // Calls `operation` with its n-th allocation failing, and answers what it answers.
  template <class Operation>
  auto failing(long n, Operation operation) {
    failAt = attempts + n;
    auto result = operation();
    refused_ = attempts >= failAt;
    failAt = 0;
    return result;
  }
  // Whether the last failing() got as far as the allocation that failed.
  bool refused() const { return refused_; }

 private:
  platform::Ledger* outer_;
  bool refused_ = false;
};

// Runs `scenario(watch, n)` for n = 1, 2, ... until an operation needs fewer than n allocations. The scenario sets up,
// calls `watch.failing(n, ...)`, checks the outcome and tears down; leaks are checked here.
template <class Scenario>
void failEveryAllocation(Scenario scenario) {
  for (long n = 1; !testing::Test::HasFailure(); ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    ResourceWatch watch;
    scenario(watch, n);
    if (!watch.refused()) return;
  }
}

}  // namespace zokap::test
