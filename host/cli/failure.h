// How the sample host fails: with one line that names the file, says what happened and, where it can, what to do.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

struct Failure : std::runtime_error {
  Failure(const std::string& subject, const std::string& message) : std::runtime_error(subject + ": " + message) {}
};

// No fault: the file holds no such comment, tag, thumbnail or FlashPix data. The program says so and ends with a status
// of its own, so that a script can tell this from a failure.
struct Absence : Failure {
  using Failure::Failure;
};

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_ABSENT = 2;

// The name and meaning of one of the module's codes.
Failure statusFailure(const std::string& file, int32_t status);
// The name of the code, and `reason` in place of its usual meaning.
Failure statusFailure(const std::string& file, int32_t status, const std::string& reason);
// `action` and the reason that errno gives.
Failure systemFailure(const std::string& file, const std::string& action);

// Passes an export's answer through, unless it is an error.
inline int32_t check(const std::string& file, int32_t status) {
  if (status < 0) throw statusFailure(file, status);
  return status;
}

void warn(const std::string& file, const std::string& message);

}  // namespace host
