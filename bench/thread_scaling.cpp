// How much eight threads that load different files gain over one, next to what the peer gains.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <span>
#include <thread>

#include "measure.h"
#include "module.h"
#include "peer.h"
#include "suites.h"

namespace zokap::bench {
namespace {

constexpr int THREADS = 8;
constexpr std::chrono::milliseconds SPELL{150};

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

using Load = void (Loader::*)();

// Both sides load for the same time, not the same count, so that starting threads weighs on them alike.
double loadsPerSecond(Loader& loader, Load load) {
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> elapsed{};
  int loads = 0;
  for (; elapsed < SPELL; ++loads, elapsed = std::chrono::steady_clock::now() - start) (loader.*load)();
  return loads / elapsed.count();
}

// Runs each loader on a thread, and raises `best` to their joint rate.
Work onThreads(std::span<Loader> loaders, Load load, double& best) {
  return [=, &best] {
    std::atomic<double> rate = 0;
    std::vector<std::jthread> threads;
    for (Loader& loader : loaders) threads.emplace_back([&] { rate += loadsPerSecond(loader, load); });
    threads.clear();
    best = std::max(best, rate.load());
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
  struct {
    double one = 0, all = 0;
  } ours, peers;
  timeInTurn(state,
             {onThreads(all, &Loader::loadByModule, ours.all), onThreads(all.first(1), &Loader::loadByModule, ours.one),
              onThreads(all, &Loader::loadByPeer, peers.all), onThreads(all.first(1), &Loader::loadByPeer, peers.one)});
  const double ourGain = state.counters["gain"] = ours.all / ours.one;
  const double peerGain = state.counters["reference gain"] = peers.all / peers.one;
  state.counters["Mpx/s on one thread"] = ours.one * loaders[0].ours.megapixels();
  return ourGain / peerGain;
}

}  // namespace

void addThreadScaling(const Picture& photograph) {
  describeTable("threads", "Our gain from eight threads over libjpeg-turbo's (at least 0.9)");
  for (const FileKind& kind : KINDS) {
    addMeasurement({"threads", "load", kind.name}, ROUNDS / 2,
                   [&](auto& state) { return scalingRatio(state, photograph, kind); });
  }
}

}  // namespace zokap::bench
