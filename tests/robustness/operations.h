// Every export as an operation on a sample file, run by a host that keeps all that it is given and can be told to
// refuse or fail. A new export or kind of file joins all the robustness tests by one line of a table.
#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "bitmap/support.h"
#include "robustness/samples.h"

namespace zokap::test {

// What one operation runs in. Making it allocates from the module's heap, so it comes before any fault is armed.
class Host {
 public:
  static constexpr const char* FILE_NAME = "file";

  Host(const Sample& subject, Blob contents);
  ~Host();

  Blob& file() { return files[FILE_NAME]; }

  // What the callback that is being called answers.
  int32_t answer() { return ++callbacks == refuseAt ? refusal : STATUS_OK; }

  void receive(Bytes bytes) { received.insert(received.end(), bytes.begin(), bytes.end()); }
  template <class Record>
  void receiveRecord(const Record& record) {
    receive(bytesOf(record));
  }
  // Names `what` among the caller's memory that a call which failed has changed, if its bytes differ from before.
  void noteChange(const char* what, Bytes before, Bytes after) {
    if (std::ranges::equal(before, after)) return;
    leftOnFailure += leftOnFailure.empty() ? what : std::string(", ") + what;
  }
  template <class Record>
  void noteChange(const char* what, const Record& before, const Record& after) {
    noteChange(what, bytesOf(before), bytesOf(after));
  }
  template <class Record>
  static Bytes bytesOf(const Record& record) {
    return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
  }

  const Sample& sample;
  TestBitmap stamp;  // the thumbnail to save
  MemoryFiles files;

  int refuseAt = 0;  // the callback that refuses, counted from 1; 0: none
  int32_t refusal = 0;

  int callbacks = 0;
  Blob received;                     // every byte that reached a callback, a buffer or a record
  std::optional<uint32_t> rowFlags;  // of the latest rows; set, to 0 at first, by a load that runs
  std::string leftOnFailure;         // what a call that failed has changed of the caller's records and buffers
};

enum class Access { Reads, Creates, Changes };

struct Operation {
  const char* name;
  Access access;
  bool (*suits)(const Sample&);
  int32_t (*run)(Host&);
  std::optional<int32_t> absent;  // what it answers when the file lacks what it looks for
};

// All that a host can tell of a call.
struct Outcome {
  int32_t status = 0;
  Blob received;
  Blob file;
  std::string leftOnFailure;

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out);

struct Case {
  const Operation& operation;
  const Sample& sample;

  Host host() const { return {sample, operation.access == Access::Creates ? Blob{} : sample.file}; }
  Outcome run(Host& host) const;
  Outcome runUndisturbed() const;
};

std::ostream& operator<<(std::ostream& out, const Case& c);

// Each operation on each of these samples that it suits.
std::vector<Case> casesOf(std::span<const Sample> subjects);

// What a host can read from the pages of a TIFF file, wherever in the file it is kept.
Blob contentsOf(const Sample& sample, const Blob& file);

// Writes the host's sample as the given page of its file; page 1 starts the file anew.
int32_t saveSample(Host& host, int32_t page, uint32_t pageFlags = 0);

}  // namespace zokap::test
