#include "runtime/thread_record.h"

#include <gtest/gtest.h>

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
