// The fuzz targets. Each makes the calls that an input describes, states what must hold of them as test expectations,
// and writes all that the caller gets to see into a transcript.
#pragma once

#include <string_view>
#include <vector>

#include "inputs.h"

namespace zokap::test {

class Transcript {
 public:
  // Passes the number on, so that a call can be noted where it is made.
  int32_t note(int32_t number) { return entries_.emplace_back(number); }
  void noteBytes(const void* bytes, size_t count);
  void noteBytes(const Blob& bytes) { noteBytes(bytes.data(), bytes.size()); }
  void noteBitmap(BitmapRecord& bitmap);

  const std::vector<int32_t>& entries() const { return entries_; }

 private:
  std::vector<int32_t> entries_;
};

void fuzzLoad(Bytes input, Transcript& transcript);
void fuzzLoadBuffer(Bytes input, Transcript& transcript);
void fuzzMetadata(Bytes input, Transcript& transcript);
void fuzzTiffChanges(Bytes input, Transcript& transcript);
void fuzzSave(Bytes input, Transcript& transcript);
void fuzzDib(Bytes input, Transcript& transcript);
void fuzzColorTable(Bytes input, Transcript& transcript);
void fuzzCost(Bytes input, Transcript& transcript);

// Runs the target of that name twice, on different heap contents and instruction sets. Both runs must give the same
// transcript and release all that they acquired.
Transcript checkInput(std::string_view target, Bytes input);

}  // namespace zokap::test
