// A child of fork() has only the thread that forked. Whatever lock another thread held at that moment must still be
// free in the child, so that it can use the module.
#include <gtest/gtest.h>

#include "robustness/samples.h"

namespace zokap::test {
namespace {

TEST(Fork, ChildOfAHostWhoseThreadsComeAndGoUsesTheModule) {
  if (ZOKAP_FORKS == 0) GTEST_SKIP() << "a child may find the sanitizer's own allocator locked";
  const TempDir folder;
  writeFile(folder / "file", samples().front().file);
  const TempDir::Outcome outcome =
      folder.run(std::string("'") + ZOKAP_FORK_HOST + "' file " + std::to_string(ZOKAP_FORKS));
  EXPECT_EQ(outcome.out, "hung 0, failed 0\n") << outcome.err;
}

}  // namespace
}  // namespace zokap::test
