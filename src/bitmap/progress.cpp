#include "bitmap/progress.h"

#include <algorithm>
#include <utility>

#include "runtime/thread_record.h"

namespace zokap {

StatusCallback bmpGetStatusCallback(void** userData) {
  const ThreadIoRecord& thread = thrCurrentRecord();
  if (userData) *userData = thread.statusUserData;
  return thread.statusCallback;
}

StatusCallback bmpSetStatusCallback(StatusCallback callback, void* userData) {
  ThreadIoRecord* thread = thrOwnRecord();
  if (!thread) return nullptr;
  thread->statusUserData = userData;
  return std::exchange(thread->statusCallback, callback);
}

Progress::Progress(uint32_t units, uint32_t start, uint32_t end)
    : callback_(bmpGetStatusCallback(&userData_)),
      units_(std::max(units, 1U)),
      position_(start),
      step_((end - start) / units_),
      remainder_((end - start) % units_) {}

Status Progress::advance() {
  uint32_t gain = step_;
  carry_ += remainder_;
  if (carry_ >= units_) {
    carry_ -= units_;
    ++gain;
  }
  position_ += gain;
  return gain == 0 ? STATUS_OK : report(position_);
}

Status Progress::report(uint32_t value) const {
  return callback_ ? Status{callback_(static_cast<int32_t>(value), userData_)} : STATUS_OK;
}

Status bmpReportNothingToDo() {
  const Progress progress(1);
  if (progress.begin() == STATUS_OK) ignore(progress.report(PROGRESS_DONE));
  return STATUS_OK;
}

}  // namespace zokap
