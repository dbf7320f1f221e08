#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "runtime/io.h"
#include "runtime/thread_record.h"
#include "support/memory_files.h"

namespace zokap {
namespace {

TEST(ThreadRecord, EachThreadSeesOnlyItsOwnCallbacks) {
  constexpr uint8_t THREADS = 8;
  std::latch adopted(THREADS);
  std::vector<std::jthread> threads;
  for (uint8_t id = 0; id < THREADS; ++id) {
    threads.emplace_back([id, &adopted] {
      test::MemoryFiles files;
      files["file"] = {id};
      thrAdoptHostRecord(files.record());
      adopted.arrive_and_wait();
      uint8_t byte = 0xFF;
      EXPECT_TRUE(ioReadExactly(File::openForRead("file").handle(), &byte, 1));
      EXPECT_EQ(byte, id);
    });
  }
}

}  // namespace
}  // namespace zokap
