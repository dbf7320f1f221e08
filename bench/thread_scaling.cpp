// How much eight threads that load different files gain over one, next to what the peer gains.
#include <algorithm>
#include <span>
#include <thread>

#include "measure.h"
#include "module.h"
#include "peer.h"
#include "suites.h"

namespace zokap::bench {
namespace {

constexpr int THREADS = 8;
constexpr int LOADS_PER_THREAD = 8;

Blob ycckOf(const Picture& colour) {
  Picture inks({colour.width, colour.height, 32});
  std::ranges::fill(inks.bytes, UINT8_MAX);  // Stored inverted, so this is no ink.
  for (int y = 0; y < inks.height; ++y) {
    for (int x = 0; x < inks.width; ++x) {
      std::reverse_copy(colour.row(y) + 3 * x, colour.row(y) + 3 * x + 3, inks.row(y) + 4 * x);
    }
  }
  return Peer().saved(inks, {});
}

// The peer writes no plain CMYK. Relabelling its YCCK spoils the colours, but not the work.
Blob cmykOf(const Picture& colour) {
  constexpr int TRANSFORM_OFFSET = 11;
  Blob coded = ycckOf(colour);
  std::ranges::search(coded, test::blobOf("Adobe")).begin()[TRANSFORM_OFFSET] = 0;
  return coded;
}

struct FileKind {
  const char* name;
  Blob (*code)(const Picture&);
  int peerBitsPerPixel;
};

constexpr FileKind KINDS[] = {
    {"YCbCr", [](const Picture& picture) { return savedBuffer(picture, {FMT_JPEG_420}); }, 24},
    {"CMYK", cmykOf, 32},
    {"YCCK", ycckOf, 32},
    {"CIELab", [](const Picture& picture) { return savedBuffer(picture, {FMT_LAB_JPEG_420}); }, 24},
};

// What one thread has to itself.
struct Loader {
  std::string path;
  Blob coded;
  Picture ours;
  Picture peers;
  Peer peer;

  void loadByModule() { loadFile(path, ours); }
  void loadByPeer() { peer.load(coded, peers, TJFLAG_FASTDCT); }
};

Work onThreads(std::span<Loader> loaders, void (Loader::*load)()) {
  return [=] {
    std::vector<std::jthread> threads;
    for (Loader& loader : loaders) {
      threads.emplace_back([&loader, load] {
        for (int i = 0; i < LOADS_PER_THREAD; ++i) (loader.*load)();
      });
    }
  };
}

double scalingRatio(benchmark::State& state, const Picture& photograph, const FileKind& kind) {
  const test::TempDir folder;
  std::vector<Loader> loaders;
  for (int i = 0; i < THREADS; ++i) {
    const Picture picture = middleOf(photograph, 1200 - i, 800);
    const Picture peers({picture.width, picture.height, kind.peerBitsPerPixel});
    loaders.push_back({folder / std::to_string(i), kind.code(picture), picture, peers});
    test::writeFile(loaders.back().path, loaders.back().coded);
  }
  const std::span<Loader> all(loaders);
  const std::vector<double> seconds =
      timeInTurn(state, {onThreads(all, &Loader::loadByModule), onThreads(all.first(1), &Loader::loadByModule),
                         onThreads(all, &Loader::loadByPeer), onThreads(all.first(1), &Loader::loadByPeer)});
  const double ourGain = state.counters["gain"] = THREADS * seconds[1] / seconds[0];
  const double peerGain = state.counters["reference gain"] = THREADS * seconds[3] / seconds[2];
  state.counters["Mpx/s on one thread"] = LOADS_PER_THREAD * loaders[0].ours.megapixels() / seconds[1];
  return ourGain / peerGain;
}

}  // namespace

void addThreadScaling(const Picture& photograph) {
  describeTable("threads", "Our gain from eight threads over libjpeg-turbo's (at least 0.9)");
  for (const FileKind& kind : KINDS) {
    addMeasurement({"threads", "load", kind.name}, ROUNDS,
                   [&](auto& state) { return scalingRatio(state, photograph, kind); });
  }
}

}  // namespace zokap::bench
