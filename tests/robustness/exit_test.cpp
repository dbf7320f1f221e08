// The module at the end of a host's process. Windows ends a process's other threads before it tells a module that the
// process is ending; Linux finalises the libraries while they still run, so they may be inside the module then.
#include <gtest/gtest.h>

#include <algorithm>

#include "robustness/samples.h"

namespace zokap::test {
namespace {

struct Host {
  const char* name;
  const char* path;
};

void PrintTo(const Host& host, std::ostream* out) { *out << host.name; }

class Exit : public testing::TestWithParam<Host> {
 protected:
  TempDir folder;

  // Runs the host `times` times on `file`. The output names each run that failed, with its shell status.
  TempDir::Outcome run(const char* mode, const Blob& file, int times) const {
    writeFile(folder / "file", file);
    return folder.run("for i in $(seq " + std::to_string(times) + "); do '" + GetParam().path + "' " + mode +
                      " file || echo \"run $i: $?\"; done");
  }
};

// Held until the module's destructor has run, inside a callback or between two calls, the thread finishes and makes
// another call with the callbacks that it handed over before.
TEST_P(Exit, LeavesTheThreadsTheirRecords) {
  for (const char* mode : {"blocked", "between"}) {
    const TempDir::Outcome outcome = run(mode, samples().front().file, 1);
    EXPECT_EQ(outcome.out, "first 1, then 1\n") << mode << "\n" << outcome.err;
  }
}

TEST_P(Exit, OfAHostWhoseThreadsLoopOverTheFileNeverCrashes) {
  const auto stamped = std::ranges::find_if(samples(), [](const Sample& sample) { return sample.stampBits == 24; });
  ASSERT_NE(stamped, samples().end());
  const TempDir::Outcome outcome = run("busy", stamped->file, ZOKAP_EXITS);
  EXPECT_EQ(outcome.out, "") << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Hosts, Exit,
                         testing::Values(Host{"Linking", ZOKAP_LINKING_EXIT_HOST},
                                         Host{"Loading", ZOKAP_LOADING_EXIT_HOST},
                                         Host{"CalledBeforeMain", ZOKAP_EARLY_EXIT_HOST}),
                         [](const auto& host) { return std::string(host.param.name); });

}  // namespace
}  // namespace zokap::test
