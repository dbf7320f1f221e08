#include <gtest/gtest.h>

#include "runtime/thread_record.h"

namespace {

// An adopted host record stays in force, so every test starts from a thread that has never called the module.
class FreshThreadRecords : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& /*test*/) override { zokap::thrShutdown(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshThreadRecords);
  return RUN_ALL_TESTS();
}
