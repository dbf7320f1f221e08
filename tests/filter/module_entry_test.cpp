// The module's entry as the system's loader calls it.
#include "platform/module_entry.h"

#include <gtest/gtest.h>

#include "runtime/thread_record.h"

namespace zokap {
namespace {

void attachAndDetach(void* reserved) {
  char instance = 0;
  EXPECT_EQ(DllMain(&instance, platform::PROCESS_ATTACH, nullptr), 1);
  EXPECT_EQ(DllMain(&instance, platform::PROCESS_DETACH, reserved), 1);
}

// At the end of the process other threads may still be using their records; an unloading frees them.
TEST(ModuleEntry, FreesTheRecordsWhenUnloadedAndNotWhenTheProcessEnds) {
  const ThreadIoRecord host{.xResolution = 300};
  thrAdoptHostRecord(&host);
  const ThreadIoRecord* record = thrFindRecord();
  int processEnds = 0;
  attachAndDetach(&processEnds);
  EXPECT_EQ(thrFindRecord(), record);
  EXPECT_EQ(thrGetXResolution(), 300);

  attachAndDetach(nullptr);
  EXPECT_FALSE(thrFindRecord());
}

}  // namespace
}  // namespace zokap
