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
    if (out.buffer.empty()) TRY(exchangeBuffer(out));
    if (out.buffer.empty()) return ERR_BUFFER_SHORT;
    const size_t count = std::min(bytes.size(), out.buffer.size() - out.used);
    std::copy_n(bytes.begin(), count, out.buffer.data() + out.used);
    out.used += count;
    bytes = bytes.subspan(count);
    if (out.used == out.buffer.size()) TRY(exchangeBuffer(out));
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

// The bytes that wait in the buffer will meet the new window on their way out. Applying it now as well cancels that.
void scrSetWindow(OutputStream& out, ScrambleWindow window) {
  const MutableBytes waiting = out.buffer.first(out.used);
  scrXorRange(waiting, out.bufPosition, std::exchange(out.window, window));
  scrXorRange(waiting, out.bufPosition, window);
}

}  // namespace zokap
