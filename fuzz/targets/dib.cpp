// A bitmap made of any packed DIB.
#include <gtest/gtest.h>

#include "bitmap/record.h"
#include "geometry/dib/import.h"
#include "targets.h"

namespace zokap::test {
namespace {

// All of the block, which may be a little larger than was asked for.
Blob contentsOf(platform::GlobalBlock block) {
  const auto* const first = static_cast<const uint8_t*>(platform::lockBlock(block));
  Blob bytes(first, first + platform::blockSize(block));
  platform::unlockBlock(block);
  return bytes;
}

platform::GlobalBlock blockOf(const Blob& bytes) {
  const platform::GlobalBlock block = platform::allocateBlock(bytes.size(), true);
  auto* const first = static_cast<uint8_t*>(platform::lockBlock(block));
  // The whole block is cleared, not just the part that the bytes fill, because contentsOf also
  // copies the surplus at the end and that would otherwise hold leftover heap contents.
  std::fill_n(first, platform::blockSize(block), 0);
  std::ranges::copy(bytes, first);
  platform::unlockBlock(block);
  return block;
}

}  // namespace

void fuzzDib(Bytes input, Transcript& transcript) {
  constexpr uint32_t LARGEST_NOTED = 4 << 20;
  const auto [choices, data] = Input<DibChoices>(input);
  if (data.empty()) return;
  const platform::GlobalBlock block = blockOf(data);
  const Blob before = contentsOf(block);
  const bool shared = choices.shared != 0;

  BitmapRecord bitmap{};
  const bool imported = transcript.note(dibToBitmapEx(&bitmap, block, shared)) == STATUS_OK;
  if (imported) {
    if (bitmap.dataSize <= LARGEST_NOTED) transcript.noteBitmap(bitmap);
    // Comes before the comparison below, so that a shared block is checked after its bitmap is
    // gone too.
    bmpFree(&bitmap);
  }
  // An import that succeeds without sharing takes the block over, so here it may be neither read
  // nor freed. In the other cases it still belongs to this function.
  if (shared || !imported) {
    EXPECT_TRUE(contentsOf(block) == before) << "the caller's block changed";
    platform::freeBlock(block);
  }
}

}  // namespace zokap::test
