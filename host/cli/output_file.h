// A file that a command writes. When the command fails it leaves no half-written file, and takes none away.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace host {

class OutputFile {
 public:
  enum class Mode {
    Replace,  // written beside its place, and moved there once it is whole
    Amend,    // changed where it is; the module keeps a TIFF file's other pages safe
  };

  OutputFile(const std::filesystem::path& path, Mode mode) : target_(path), work_(path) {
    const bool existed = exists(symlink_status(path));
    if (mode == Mode::Replace && is_regular_file(path)) {
      work_ = target_ = canonical(path);
      work_ += ".new" + std::to_string(std::random_device{}());
    }
    discard_ = !existed || work_ != target_;
  }
  ~OutputFile() {
    std::error_code ignored;
    if (discard_) remove(work_, ignored);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where to write.
  std::string path() const { return work_.string(); }

  void keep() {
    if (work_ != target_) {
      permissions(work_, status(target_).permissions());
      rename(work_, target_);
    }
    discard_ = false;
  }

 private:
  std::filesystem::path target_;
  std::filesystem::path work_;
  bool discard_;
};

}  // namespace host
