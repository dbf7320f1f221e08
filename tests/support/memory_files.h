// A host's I/O callbacks over named files in memory, any call of which can be made to fail or come short.
// It needs no test framework, so the fuzzers and the benchmark can use it too.
#pragma once

#include <zokap/filter.h>

#include <functional>
#include <map>
#include <string>

#include "support/files.h"

namespace zokap::test {

class MemoryFiles {
 public:
  enum class Call { Open, Read, Write, Seek, Close };
  enum class Fault { None, Fail, Short };  // a short read or write moves half of its bytes; other calls fail

  MemoryFiles();
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  // For a request's `hostRecord`, or for thrAdoptHostRecord.
  const ThreadIoRecord* record() const { return &record_; }
  Blob& operator[](const std::string& name) { return files_[name]; }
  bool exists(const std::string& name) const { return files_.contains(name); }

  // As the callbacks, for the handle that fltInfo wants.
  int32_t open(const char* name, int32_t oflag = IO_RDONLY);
  int32_t close(int32_t handle);
  size_t openHandles() const { return handles_.size(); }

  std::function<Fault(Call)> fault;  // asked before every call, when set
  size_t diskSize = 1U << 30;        // no file grows beyond it

 private:
  struct Handle {
    Blob* bytes;
    size_t position;
    bool writable;
  };

  int32_t read(int32_t handle, void* buffer, uint32_t count);
  int32_t write(int32_t handle, const void* buffer, uint32_t count);
  int32_t seek(int32_t handle, int32_t offset, int32_t origin);
  Fault faultOf(Call call) const { return fault ? fault(call) : Fault::None; }

  std::map<std::string, Blob> files_;
  std::map<int32_t, Handle> handles_;
  int32_t lastHandle_ = 100;
  ThreadIoRecord record_{};
};

}  // namespace zokap::test
