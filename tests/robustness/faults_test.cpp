// Every export on every kind of file, while memory, I/O, the host's callbacks or the file itself let it down.
#include <gmock/gmock.h>

#include "codec/formats.h"
#include "filter/segments.h"
#include "metadata/tiff/tags.h"
#include "robustness/operations.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

using Call = MemoryFiles::Call;
using Fault = MemoryFiles::Fault;

// Runs `check(case, its undisturbed outcome)` for every case.
template <class Check>
void forEachCase(Check check) {
  for (const Case& c : casesOf(samples())) {
    SCOPED_TRACE(c);
    const Outcome expected = c.runUndisturbed();
    EXPECT_GT(expected.status, 0);
    check(c, expected);
  }
}

Outcome runOnHeapOf(uint8_t freshByte, const Case& c, const Blob& file) {
  ResourceWatch watch;
  watch.freshByte = freshByte;
  Host host(c.sample, file);
  return c.run(host);
}

TEST(Faults, NoResultDependsOnWhatTheHeapHeld) {
  forEachCase([](const Case& c, const Outcome& expected) {
    for (const uint8_t freshByte : {0x00, 0x3C, 0xFF}) EXPECT_EQ(runOnHeapOf(freshByte, c, c.host().file()), expected);
  });
}

// A change that fails may leave new bytes behind the old ones, where nothing points at them.
bool keepsAllOf(const Blob& original, const Blob& file) { return slice(file, 0, original.size()) == original; }

// A change that could not find out whether a value may be overwritten puts the new one elsewhere.
void expectSameResult(const Case& c, const Outcome& outcome, const Outcome& expected) {
  if (c.operation.access == Access::Changes && outcome.file != expected.file) {
    EXPECT_EQ(outcome.status, expected.status);
    EXPECT_TRUE(contentsOf(c.sample, outcome.file) == contentsOf(c.sample, expected.file));
  } else {
    EXPECT_EQ(outcome, expected);
  }
}

TEST(Faults, EveryAllocationMayFail) {
  forEachCase([](const Case& c, const Outcome& expected) {
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      Host host = c.host();
      const Outcome outcome = watch.failing(n, [&] { return c.run(host); });
      EXPECT_EQ(outcome.leftOnFailure, "");
      if (watch.refused() && (outcome.status == ERR_NO_MEMORY || outcome.status == ERR_CONVERTER_MEMORY)) {
        EXPECT_TRUE(c.operation.access == Access::Creates || keepsAllOf(c.sample.file, outcome.file));
      } else {
        expectSameResult(c, outcome, expected);
      }
    });
  });
}

// A TIFF header or directory that cannot be read counts as invalid, and fltInfo has no file to open but a bad handle.
std::vector<int32_t> codesFor(const Case& c, Call failed) {
  const Access access = c.operation.access;
  switch (failed) {
    case Call::Open:
      if (access == Access::Creates) return {ERR_FILE_CREATE};
      return {ERR_FILE_OPEN, access == Access::Reads ? ERR_READ : ERR_FILE_CREATE};
    case Call::Read:
      if (!isTiffFormat(c.sample.format)) return {ERR_READ};
      return {ERR_READ, ERR_INVALID_FILE};
    case Call::Seek:
      return {ERR_SEEK, ERR_READ, ERR_WRITE, ERR_INVALID_FILE};
    default:
      return {ERR_WRITE};
  }
}

// A call that fails answers so, and leaves the caller's records and buffers as they were. Only the search for a stamp,
// which answers no codes of reading, takes a failure for the lack of one.
void checkIoFault(const Case& c, const Outcome& outcome, const Outcome& expected, Call failed) {
  EXPECT_EQ(outcome.leftOnFailure, "");
  if (outcome.status == expected.status) return expectSameResult(c, outcome, expected);
  if (outcome.status == ERR_NO_STAMP && c.operation.absent == ERR_NO_STAMP) return;
  EXPECT_THAT(codesFor(c, failed), testing::Contains(outcome.status));

  // A failed change leaves the pages as they were, unless only the close failed: what it wrote over in its place is
  // put back.
  if (c.operation.access == Access::Changes && failed != Call::Close && !keepsAllOf(c.sample.file, outcome.file)) {
    EXPECT_TRUE(contentsOf(c.sample, outcome.file) == contentsOf(c.sample, c.sample.file));
  }
}

TEST(Faults, EveryIoCallMayFailOrComeShort) {
  forEachCase([](const Case& c, const Outcome& expected) {
    for (const Fault fault : {Fault::Fail, Fault::Short}) {
      for (int n = 1; !HasFailure(); ++n) {
        SCOPED_TRACE((fault == Fault::Fail ? "failure of call " : "short transfer ") + std::to_string(n));
        const ResourceWatch watch;
        Host host = c.host();
        std::optional<Call> failed;
        host.files.fault = [&, calls = 0](Call call) mutable {
          const bool counts = fault == Fault::Fail || call == Call::Read || call == Call::Write;
          if (!counts || ++calls != n) return Fault::None;
          failed = call;
          return fault;
        };
        const Outcome outcome = c.run(host);
        if (!failed) break;
        checkIoFault(c, outcome, expected, *failed);
      }
    }
  });
}

// The refusals include codes that mean something else inside the module.
TEST(Faults, EveryCallbackMayRefuse) {
  forEachCase([](const Case& c, const Outcome& /*expected*/) {
    for (const int32_t refusal : {STATUS_CONTINUE, STATUS_COMPLETE, ERR_BUFFER_SHORT}) {
      for (int n = 1;; ++n) {
        const ResourceWatch watch;
        Host host = c.host();
        host.refuseAt = n;
        host.refusal = refusal;
        const Outcome outcome = c.run(host);
        if (host.callbacks < n) break;
        ASSERT_EQ(outcome.status, refusal) << "callback " << n;
        ASSERT_EQ(outcome.leftOnFailure, "") << "callback " << n;
        ASSERT_EQ(host.callbacks, n) << "called again after " << refusal;
        ASSERT_TRUE(c.operation.access == Access::Creates || keepsAllOf(c.sample.file, outcome.file));
      }
    }
  });
}

TEST(Faults, EveryTruncationEndsInACodeOrInLastRowsAndShowsNoOldMemory) {
  forEachCase([](const Case& c, const Outcome& /*expected*/) {
    if (c.operation.access == Access::Creates) return;
    for (size_t size = 0; size < c.sample.file.size(); ++size) {
      const Blob truncated = slice(c.sample.file, 0, size);
      Host host(c.sample, truncated);
      const Outcome outcome = c.run(host);
      ASSERT_EQ(outcome.leftOnFailure, "") << size << " bytes";
      if (outcome.status >= 0 && host.rowFlags) {
        ASSERT_TRUE(*host.rowFlags & ROWCB_LAST_ROWS) << size << " bytes";
      }
      if (outcome.status < 0 && std::ranges::all_of(outcome.received, std::logical_not())) continue;
      ASSERT_EQ(runOnHeapOf(0x3C, c, truncated), outcome) << size << " bytes";
    }
  });
}

}  // namespace
}  // namespace zokap::test
