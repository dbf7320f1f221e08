/*
 * Moves whole files between disk and memory, and runs shell commands in a temporary folder,
 * catching what they print in two files there that readFile takes back.
 */
#include "support/files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

namespace zokap::test {

Blob readFile(const std::string& path) {
  // Opened at its end, so that tellg() gives the size. A file that cannot be opened reads as
  // empty.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  Blob bytes(static_cast<size_t>(file.tellg()));
  file.seekg(0).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  return bytes;
}

void writeFile(const std::string& path, const Blob& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

Blob randomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  Blob bytes(count);
  std::ranges::generate(bytes, [&] { return static_cast<uint8_t>(random()); });
  return bytes;
}

TempDir::TempDir() {
  std::random_device random;
  // create_directory gives false for a name that is already taken, so another is drawn.
  do {
    path_ = std::filesystem::temp_directory_path() / ("zokap-test-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TempDir::Outcome TempDir::run(const std::string& command) const {
  // The parentheses send the output of a whole list such as "a; b" to the two files.
  const int status = std::system(("cd '" + path_.string() + "' && (" + command + ") >.out 2>.err").c_str());
  const Blob out = readFile(*this / ".out");
  const Blob err = readFile(*this / ".err");
  // A POSIX wait status holds the exit code above its low byte: exit 3 arrives as 768 and becomes
  // 3.
  return {status > 0xFF ? status >> 8 : status, {out.begin(), out.end()}, {err.begin(), err.end()}};
}

}  // namespace zokap::test
