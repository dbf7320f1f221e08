#include "codec/stream/output.h"

#include <algorithm>
#include <utility>

namespace zokap {
namespace {

// Hands over what has been written, if anything, and takes the next buffer.
Status exchangeBuffer(OutputStream& out) {
  const size_t count = std::exchange(out.used, 0);
  scrXorRange(out.buffer.first(count), out.bufPosition, out.window);
  out.bufPosition += static_cast<int32_t>(count);
  return out.writeCallback(CURRENT_POSITION, static_cast<uint32_t>(count), out.buffer);
}

}  // namespace

Status bufWrite(OutputStream& out, Bytes bytes) {
  if (std::cmp_greater(bytes.size(), MAX_POSITION - bufTell(out))) return ERR_WRITE;
  while (!bytes.empty()) {
    if (out.used == out.buffer.size()) TRY(exchangeBuffer(out));
    if (out.buffer.empty()) return ERR_WRITE;
    const size_t count = std::min(bytes.size(), out.buffer.size() - out.used);
    std::copy_n(bytes.begin(), count, out.buffer.data() + out.used);
    out.used += count;
    bytes = bytes.subspan(count);
  }
  return STATUS_CONTINUE;
}

Status bufWriteAt(OutputStream& out, int32_t position, Bytes bytes) {
  TRY(bufOutputSeek(out, position));
  return bufWrite(out, bytes);
}

Status bufOutputSeek(OutputStream& out, int32_t position) {
  if (position < 0) return ERR_WRITE;
  if (position == bufTell(out)) return STATUS_CONTINUE;
  TRY(bufFlush(out));
  out.bufPosition = position;
  return out.writeCallback(position, 0, out.buffer);
}

Status bufFlush(OutputStream& out) { return out.used == 0 ? STATUS_CONTINUE : exchangeBuffer(out); }

Status scrSetWindow(OutputStream& out, ScrambleWindow window) {
  TRY(bufFlush(out));
  out.window = window;
  return STATUS_CONTINUE;
}

}  // namespace zokap
