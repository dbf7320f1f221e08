// The module's entry as the system's loader calls it.
#include "platform/module_entry.h"

#include <gtest/gtest.h>

#include "runtime/thread_record.h"
#include "support/resources.h"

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

// Windows tells a module of a thread's end on that thread, which is where the thread's record ends. The next call of
// the same thread, as of a new one with its id, starts from the defaults.
TEST(ModuleEntry, EndsTheRecordOfAThreadThatDetaches) {
  const test::ResourceWatch watch;
  const ThreadIoRecord host{.xResolution = 300};
  thrAdoptHostRecord(&host);
  char instance = 0;
  EXPECT_EQ(DllMain(&instance, platform::THREAD_DETACH, nullptr), 1);
  EXPECT_FALSE(thrFindRecord());
  EXPECT_EQ(watch.live, -2) << "the record and its entry, made before the watch";
  EXPECT_EQ(thrGetXResolution(), 150);
  EXPECT_EQ(watch.live, 0);
}

}  // namespace
}  // namespace zokap
