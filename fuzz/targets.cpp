/*
 * Runs a fuzz target, looked up by name, twice and compares what the two runs wrote down.
 * checkInput gives each run a different heap fill byte and AVX2 setting, runOnce collects the
 * results in a fresh Transcript, and the lists of numbers must then match. Byte blocks enter a
 * transcript as one hash each, so a mismatch tells that the content differs but not where.
 */
#include "targets.h"

#include <map>

#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "codec/cpu.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

using Target = void (*)(Bytes, Transcript&);

// Holds the coefficients of a megapixel, and keeps files that declare far more from taking long.
constexpr size_t LARGEST_ALLOCATION = 12 << 20;

Transcript runOnce(Target target, Bytes input, uint8_t freshByte, bool avx2) {
  Transcript transcript;
  cpuAllowAvx2(avx2);
  {
    // Lives only for the inner block, so that it is gone before thrShutdown runs and the
    // transcript is returned.
    ResourceWatch watch;
    watch.largest = LARGEST_ALLOCATION;
    watch.freshByte = freshByte;
    target(input, transcript);
  }
  thrShutdown();  // forgets the target's I/O callbacks
  // Set whatever this run used, so that the ban of the second run does not carry over to later
  // code.
  cpuAllowAvx2(true);
  return transcript;
}

}  // namespace

void Transcript::noteBytes(const void* bytes, size_t count) {
  // The sanitizer checks the copy, but cannot see into the library's hash.
  const auto* const first = static_cast<const char*>(bytes);
  // An entry has 32 bits, so a wider hash is cut down to its low half. An empty block still adds
  // an entry.
  note(static_cast<int32_t>(std::hash<std::string>()(std::string(first, first + count))));
}

void Transcript::noteBitmap(BitmapRecord& bitmap) {
  for (const int32_t field :
       {bitmap.width, bitmap.height, bitmap.bitsPerPixel, bitmap.xResolution, bitmap.yResolution}) {
    note(field);
  }
  const BitmapLock lock(&bitmap);
  Blob rows(bitmap.dataSize);
  note(bmpGetRow(&bitmap, rows.data(), 0, bitmap.dataSize));
  noteBytes(rows);
}

Transcript checkInput(std::string_view target, Bytes input) {
  static const std::map<std::string_view, Target> TARGETS = {{"load", fuzzLoad},
                                                             {"load_buffer", fuzzLoadBuffer},
                                                             {"metadata", fuzzMetadata},
                                                             {"tiff_changes", fuzzTiffChanges},
                                                             {"save", fuzzSave},
                                                             {"dib", fuzzDib},
                                                             {"color_table", fuzzColorTable},
                                                             {"cost", fuzzCost}};
  // A name that is not in the table makes at() throw std::out_of_range before any target has run.
  const Transcript first = runOnce(TARGETS.at(target), input, 0xA5, true);
  Transcript second = runOnce(TARGETS.at(target), input, 0x00, false);
  EXPECT_EQ(first.entries(), second.entries()) << "the results depend on the heap or on the instruction set";
  return second;
}

}  // namespace zokap::test
