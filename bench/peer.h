// The library that the module is measured against, libjpeg-turbo, at its fastest comparable settings: repeated chroma,
// blue-green-red rows, and buffers that it need not allocate. A failure throws.
#pragma once

#include <turbojpeg.h>

#include <memory>

#include "picture.h"

namespace zokap::bench {

// It has two transforms, and each comparison is with the quicker one.
inline constexpr int PEER_TRANSFORMS[] = {TJFLAG_FASTDCT, TJFLAG_ACCURATEDCT};

struct PeerSettings {
  int subsampling = TJSAMP_420;
  int quality = 85;
  int flags = 0;
};

// Pictures of 32 bits a pixel are taken as CMYK. One thread uses a peer at a time.
class Peer {
 public:
  void load(const Blob& coded, Picture& target, int flags) const;

  // Answers the bytes used of `room`.
  size_t save(const Picture& picture, const PeerSettings& settings, Blob& room) const;
  Blob saved(const Picture& picture, const PeerSettings& settings) const;

 private:
  using Handle = std::unique_ptr<void, decltype(&tjDestroy)>;

  Handle decoder_{tjInitDecompress(), tjDestroy};
  Handle encoder_{tjInitCompress(), tjDestroy};
};

}  // namespace zokap::bench
