#include "runtime/thread_record.h"

#include <gtest/gtest.h>

#include "platform/threads.h"
#include "runtime/mem_stream.h"
#include "runtime/thread_values.h"
#include "support/memory_files.h"
#include "support/resources.h"

namespace zokap {
namespace {

TEST(ThreadRecord, AdoptsOnlyTheHostsSettingsAndKeepsThem) {
  EXPECT_EQ(thrGetXResolution(), 150);
  EXPECT_EQ(thrGetDitherMethod(), 7);
  test::MemoryFiles files;
  files["in memory"] = {1};
  ThreadIoRecord host = *files.record();
  host.yResolution = 300;
  host.colorMatchCache = host.statusUserData = &host;

  thrAdoptHostRecord(&host);
  thrAdoptHostRecord(nullptr);
  EXPECT_TRUE(File::openForRead("in memory"));
  EXPECT_EQ(thrGetYResolution(), 300);
  EXPECT_FALSE(thrGetColorCache() || thrCurrentRecord().statusUserData);
}

TEST(ThreadRecord, WithoutMemoryEverythingFailsAndNothingIsShared) {
  platform::Ledger ledger;
  platform::activeLedger = &ledger;
  ledger.largest = 0;
  const ThreadIoRecord host{.xResolution = 300};
  thrAdoptHostRecord(&host);
  thrSetColorCache(&ledger);
  MemStream stream;
  EXPECT_EQ(memStreamBegin(stream, Bytes{}), ERR_NO_MEMORY);
  EXPECT_EQ(ioOpen("name", IO_RDONLY, 0), -1);
  EXPECT_FALSE(thrGetXResolution() || thrGetColorCache());

  ledger.largest = SIZE_MAX;
  for (long n = 1; n <= 3; ++n) {  // the key, the record, the entry
    ledger.failAt = ledger.attempts + n;
    EXPECT_EQ(thrGetXResolution(), 0);
    EXPECT_EQ(thrGetXResolution(), 150);
    thrShutdown();
    EXPECT_EQ(ledger.live, 0);
  }
  platform::activeLedger = nullptr;
}

// A thread that first calls from the C library's last round of thread-specific destructors makes a record whose slot
// destructor is never called: the library drops the slot's value as the thread ends. Here the slot loses its value in
// the same way, and the thread's next call stands for a later thread that gets the same id.
TEST(ThreadRecord, ALaterThreadOfTheSameIdFreesTheRecordThatAnEndedOneLeft) {
  thrShutdown();  // so that the ledger sees every record
  platform::Ledger ledger;
  platform::activeLedger = &ledger;
  const platform::ThreadSlot slot = platform::createThreadSlot(nullptr);
  platform::deleteThreadSlot(slot);  // both systems hand out the lowest slot that is free, as the first record will
  ThreadIoRecord* left = thrOwnRecord();
  ASSERT_TRUE(left);
  ASSERT_EQ(platform::threadSlotValue(slot), left);
  ASSERT_TRUE(platform::setThreadSlotValue(slot, nullptr));

  ThreadIoRecord* later = thrOwnRecord();
  ASSERT_TRUE(later);
  EXPECT_EQ(thrFindRecord(), later);
  thrShutdown();
  EXPECT_EQ(ledger.live, 0) << "resources leaked";
  platform::activeLedger = nullptr;
}

TEST(ThreadValues, DeletingAKeyDestroysItsValuesOnce) {
  const test::ResourceWatch watch;
  int destroyed = 0;
  ThreadValueKey* key = thrKeyCreate([](void* value) { ++*static_cast<int*>(value); });
  ThreadValueKey* other = thrKeyCreate(nullptr);
  EXPECT_TRUE(thrValueSet(key, nullptr) && thrValueSet(key, &destroyed));
  EXPECT_EQ(thrValueGet(key), &destroyed);
  EXPECT_EQ(thrValueGet(other), nullptr);

  EXPECT_TRUE(thrKeyDelete(key));
  EXPECT_FALSE(thrKeyIsValid(key) || thrKeyDelete(key) || thrValueSet(key, &destroyed));
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(thrKeyDelete(other));
}

}  // namespace
}  // namespace zokap
