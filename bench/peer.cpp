/*
 * Runs TurboJPEG on whole pictures in memory, using the two handles that Peer owns, and throws the
 * library's own message when a call fails.
 */
#include "peer.h"

#include <stdexcept>

namespace zokap::bench {
namespace {

// Any depth other than 8 and 24 falls through to CMYK, so a 16-bit grey picture must not be
// passed.
int pixelFormatOf(const Shape& shape) {
  if (shape.bitsPerPixel == 8) return TJPF_GRAY;
  return shape.bitsPerPixel == 24 ? TJPF_BGR : TJPF_CMYK;
}

void check(int result, tjhandle handle) {
  if (result != 0) throw std::runtime_error(tjGetErrorStr2(handle));
}

}  // namespace

void Peer::load(const Blob& coded, Picture& target, int flags) const {
  check(tjDecompress2(decoder_.get(), coded.data(), coded.size(), target.bytes.data(), target.width,
                      static_cast<int>(target.stride()), target.height, pixelFormatOf(target),
                      flags | TJFLAG_FASTUPSAMPLE),
        decoder_.get());
}

size_t Peer::save(const Picture& picture, const PeerSettings& settings, Blob& room) const {
  uint8_t* coded = room.data();
  unsigned long size = room.size();
  // TJFLAG_NOREALLOC keeps the library in the given buffer, so `room` has to be large enough
  // beforehand. `size` is the capacity on entry and the length of the data on return.
  check(tjCompress2(encoder_.get(), picture.bytes.data(), picture.width, static_cast<int>(picture.stride()),
                    picture.height, pixelFormatOf(picture), &coded, &size, settings.subsampling, settings.quality,
                    settings.flags | TJFLAG_NOREALLOC),
        encoder_.get());
  return size;
}

Blob Peer::saved(const Picture& picture, const PeerSettings& settings) const {
  Blob coded = roomToCode(picture);
  coded.resize(save(picture, settings, coded));
  return coded;
}

}  // namespace zokap::bench
