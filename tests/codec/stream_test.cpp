// What the read and write callbacks see of the codec's buffered streams.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "codec/stream/input.h"
#include "codec/stream/output.h"

namespace zokap {
namespace {

TEST(Streams, OnlyAFarMoveRepositionsTheSource) {
  std::vector<uint8_t> data(2000);
  std::iota(data.begin(), data.end(), 0);
  std::vector<int32_t> calls;
  size_t next = 0;
  auto lend = [&](int32_t position, uint32_t /*wanted*/, Bytes& chunk) {
    calls.push_back(position);
    // Only an explicit position moves the source; otherwise it goes on where the last chunk ended.
    if (position != CURRENT_POSITION) next = position;
    chunk = Bytes(data).subspan(next, std::min<size_t>(100, data.size() - next));
    next += chunk.size();
    return STATUS_CONTINUE;
  };
  InputStream in{.readCallback = ReadCallback::to(lend)};
  // Position 10 is still in the first chunk and needs no call. For 400 the chunk at 200 is read on
  // first and falls short, so a reposition follows. 399 lies just before the buffer, and 1011 lies
  // 512 bytes past its end at 499, so both reposition at once.
  const std::pair<int, std::vector<int32_t>> moves[] = {
      {50, {CURRENT_POSITION}},       {10, {}},     {150, {CURRENT_POSITION}},
      {400, {CURRENT_POSITION, 400}}, {399, {399}}, {1011, {1011}}};
  for (const auto& [position, expected] : moves) {
    calls.clear();
    uint8_t byte = 0;
    ASSERT_EQ(bufReadAt(in, position, {&byte, 1}), STATUS_CONTINUE);
    EXPECT_EQ(byte, data[position]);
    EXPECT_EQ(calls, expected) << position;
  }
  uint8_t tooMany[3];
  // Only two bytes are left from 1998 on.
  EXPECT_EQ(bufReadAt(in, 1998, tooMany), ERR_BUFFER_SHORT);
}

TEST(Streams, ABufferLeavesWhenItIsFullWhateverTheScramblerDoes) {
  std::vector<uint8_t> room(4);
  std::vector<std::vector<uint8_t>> taken;
  auto take = [&](int32_t /*position*/, uint32_t count, MutableBytes& buffer) {
    if (count > 0) taken.emplace_back(room.begin(), room.begin() + count);
    // The room is given out until a buffer has been taken. After that the stream gets an empty
    // one, so the fifth write has nowhere to go.
    buffer = taken.empty() ? room : MutableBytes();
    return STATUS_CONTINUE;
  };
  OutputStream out{.writeCallback = WriteCallback::to(take)};
  const uint8_t zero[1]{};
  for (const ScrambleWindow window : {ScrambleWindow{}, {.start = 0}, {.start = 0}, {}}) {
    scrSetWindow(out, window);
    ASSERT_EQ(bufWrite(out, zero), STATUS_CONTINUE);
  }
  // Four bytes leave as one buffer without a flush, although the window changed in between. The
  // zeros written inside the window come out as the key.
  EXPECT_EQ(taken, (decltype(taken){{0, SCRAMBLE_KEY, SCRAMBLE_KEY, 0}}));
  EXPECT_EQ(bufWrite(out, zero), ERR_BUFFER_SHORT);
}

}  // namespace
}  // namespace zokap
