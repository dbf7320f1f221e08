// Real files for tests, and the outside tools that read and write them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zokap::test {

using Blob = std::vector<uint8_t>;

inline Blob blobOf(std::string_view text) { return {text.begin(), text.end()}; }

Blob readFile(const std::string& path);
void writeFile(const std::string& path, const Blob& bytes);

// The same bytes on every system for the same seed.
Blob randomBytes(size_t count, uint32_t seed);

// A folder that goes with its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  struct Outcome {
    int status;
    std::string out, err;
  };
  // Runs a shell command inside the folder. For NATIVE tests.
  Outcome run(const std::string& command) const;

 private:
  std::filesystem::path path_;
};

}  // namespace zokap::test
