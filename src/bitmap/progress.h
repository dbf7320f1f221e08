// Progress of long bitmap operations, reported to the calling thread's status callback.
// Any answer of the callback but STATUS_OK stops the operation and becomes its result.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// The thread's callback, or null. `userData` may be null.
StatusCallback bmpGetStatusCallback(void** userData);

// Answers the previous callback.
StatusCallback bmpSetStatusCallback(StatusCallback callback, void* userData);

inline constexpr uint32_t PROGRESS_DONE = 100;

// Spreads the values from `start` to `end` over a number of units of work. The last unit lands on `end` exactly.
class Progress {
 public:
  explicit Progress(uint32_t units, uint32_t start = 0, uint32_t end = PROGRESS_DONE);

  // Reports `start`.
  Status begin() const { return report(position_); }

  // Counts one unit, and reports when that changes the value.
  Status advance();

  // Reports any value. STATUS_OK on a thread without a callback.
  Status report(uint32_t value) const;

 private:
  void* userData_ = nullptr;
  StatusCallback callback_;
  uint32_t units_;
  uint32_t position_;
  uint32_t step_;
  uint32_t remainder_;
  uint32_t carry_ = 0;
};

// Reports the beginning and the end at once. There is no work to stop, so the result is always STATUS_OK.
Status bmpReportNothingToDo();

// Keeps the operations inside a scope from reporting.
class QuietProgress {
 public:
  QuietProgress() : callback_(bmpGetStatusCallback(&userData_)) { bmpSetStatusCallback(nullptr, nullptr); }
  QuietProgress(const QuietProgress&) = delete;
  QuietProgress& operator=(const QuietProgress&) = delete;
  ~QuietProgress() { bmpSetStatusCallback(callback_, userData_); }

 private:
  void* userData_ = nullptr;
  StatusCallback callback_;
};

}  // namespace zokap
