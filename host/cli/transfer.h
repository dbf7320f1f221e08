// What the row callbacks of a load and of a save share: progress on a terminal, and carrying an exception past the
// module, which cannot be unwound.
#pragma once

#include <zokap/filter.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "failure.h"
#include "loader.h"

namespace host {

class Transfer {
 public:
  Transfer(std::string file, int32_t height) : file_(std::move(file)), height_(height) {}
  ~Transfer() {
    if (shownPercent_ >= 0) std::fprintf(stderr, "\r%*s\r", static_cast<int>(file_.size()) + 6, "");
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The body of a callback that moves the rows up to `endRow`.
  template <class Work>
  int32_t step(int32_t endRow, Work work) noexcept {
    try {
      work();
      showProgress(endRow * 100 / height_);
      return STATUS_OK;
    } catch (...) {
      failure_ = std::current_exception();
      return 0;
    }
  }

  // Takes the export's answer, and throws what a callback could not.
  int32_t finish(int32_t status, int32_t (*checkStatus)(const std::string&, int32_t) = check) const {
    if (failure_) std::rethrow_exception(failure_);
    return checkStatus(file_, status);
  }

 private:
  using Clock = std::chrono::steady_clock;

  void showProgress(int percent) {
    if (!onTerminal_ || percent == shownPercent_ || Clock::now() < quietUntil_) return;
    std::fprintf(stderr, "\r%s: %3d%%", file_.c_str(), percent);
    shownPercent_ = percent;
  }

  std::string file_;
  int32_t height_;
  bool onTerminal_ = errorsGoToTerminal();
  Clock::time_point quietUntil_ = Clock::now() + std::chrono::milliseconds(300);
  int shownPercent_ = -1;
  std::exception_ptr failure_;
};

}  // namespace host
