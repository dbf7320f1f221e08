// The main table: the same work by the module and by the peer, on one thread.
#include <stdexcept>

#include "measure.h"
#include "module.h"
#include "peer.h"
#include "suites.h"

namespace zokap::bench {
namespace {

// Pairs the module's format with the peer's subsampling, so that both code the same layout.
struct Layout {
  const char* name;
  int format;
  int subsampling;
};

constexpr Layout YCC_420{"4:2:0", FMT_JPEG_420, TJSAMP_420};
constexpr Layout YCC_422{"4:2:2", FMT_JPEG_422, TJSAMP_422};
constexpr Layout YCC_444{"4:4:4", FMT_JPEG_444, TJSAMP_444};
// The subsampling is also what tells raceOf to turn the photograph grey.
constexpr Layout GREY{"grey", FMT_JPEG_444, TJSAMP_GRAY};

enum class Treatment { None, Noise, Crop };

// A factor and a quality that give the same quantisation tables.
struct Content {
  const char* name;
  int factor;
  int quality;
  Treatment treatment = Treatment::None;
};

// The peer scales its tables by 200 - 2q percent from quality 50 up and by 5000 / q below. The
// factor is half of that: quality 85 gives 30 and factor 15, quality 25 gives 200 and factor 100.
constexpr Content CONTENTS[] = {
    {"q25", 100, 25},
    {"q60", 40, 60},
    {"q85", 15, 85},
    {"q95", 5, 95},
    {"noisy", 5, 95, Treatment::Noise},
    {"small", 15, 85, Treatment::Crop},
};

struct Race {
  Picture picture;
  SaveSettings ours;
  PeerSettings peers;
};

// The grey step comes last, because greyOf reads three bytes a pixel; the grain added before it
// thus carries over into the grey picture through the green channel.
Race raceOf(const Picture& photograph, const Layout& layout, const Content& content) {
  Picture picture = content.treatment == Treatment::Crop ? middleOf(photograph, 320, 240) : photograph;
  if (content.treatment == Treatment::Noise) picture = withNoise(std::move(picture));
  if (layout.subsampling == TJSAMP_GRAY) picture = greyOf(picture);
  return {std::move(picture), {layout.format, content.factor}, {layout.subsampling, content.quality}};
}

// No output file is named, so jpegtran writes the new stream to its standard output, where it is
// picked up. Rewriting keeps the coefficients, so the options change only how they are stored.
Blob transcoded(const Blob& coded, const std::string& options) {
  const test::TempDir folder;
  test::writeFile(folder / "in.jpg", coded);
  const auto outcome = folder.run("jpegtran " + options + " in.jpg");
  if (outcome.status != 0) throw std::runtime_error(outcome.err);
  return test::blobOf(outcome.out);
}

// Both load the peer's file, rewritten as the options say.
double raceLoad(benchmark::State& state, Race race, const std::string& options) {
  const Peer peer;
  const Blob coded = transcoded(peer.saved(race.picture, race.peers), options);
  std::vector<Work> works{[&] { loadBuffer(coded, race.picture); }};
  // The module's work is already in front, where raceRatio expects it. `flags` is captured by
  // value, since the variable ends with each pass of the loop.
  for (const int flags : PEER_TRANSFORMS) works.emplace_back([&, flags] { peer.load(coded, race.picture, flags); });
  return raceRatio(state, race.picture.megapixels(), works);
}

// Only fltSave writes progressive data, so there the module also pays for its callbacks and a file.
double raceSave(benchmark::State& state, Race race, bool progressive) {
  const Peer peer;
  const test::TempDir folder;
  // Shared by the works that code into memory; each overwrites the result of the one before.
  Blob room = roomToCode(race.picture);
  int round = 0;
  std::vector<Work> works;
  if (progressive) {
    race.ours.passes = -1;
    works.emplace_back([&] { saveFile(folder / std::to_string(++round), race.picture, race.ours); });
  } else {
    works.emplace_back([&] { saveBuffer(race.picture, race.ours, room); });
  }
  for (const int transform : PEER_TRANSFORMS) {
    race.peers.flags = transform | (progressive ? TJFLAG_PROGRESSIVE : 0);
    // Copies the settings as they are now. A reference would leave both works with the flags of
    // the last transform.
    works.emplace_back([&, settings = race.peers] { peer.save(race.picture, settings, room); });
  }
  return raceRatio(state, race.picture.megapixels(), works);
}

// Option is deduced from `measure` alone, because remove_cvref_t hides the last parameter from
// deduction. That lets "" become a std::string, which the measurement then holds by value.
template <typename Option>
void addRows(const Picture& photograph, const std::string& work, std::initializer_list<Layout> layouts,
             double (*measure)(benchmark::State&, Race, Option), std::remove_cvref_t<Option> option) {
  for (const Layout& layout : layouts) {
    for (const Content& content : CONTENTS) {
      // A small picture has at most 320 x 240 pixels, under 0.08 megapixels, so many more rounds
      // are affordable and steady its best time.
      const int rounds = content.treatment == Treatment::Crop ? 20 * ROUNDS : ROUNDS;
      addMeasurement({"peer", work + ' ' + layout.name, content.name}, rounds, [=, &photograph](auto& state) {
        // The picture is made only when the measurement runs, so cells that are filtered out cost
        // neither time nor memory.
        return measure(state, raceOf(photograph, layout, content), option);
      });
    }
  }
}

}  // namespace

void addPeerRaces(const Picture& photograph) {
  describeTable("peer", "Our time over libjpeg-turbo's (at most 1). Noisy is quality 95, small is 320 x 240 at 85.");
  addRows(photograph, "load", {YCC_420, YCC_422, YCC_444, GREY}, raceLoad, "");
  // A restart marker after every row of MCUs; "4B" below puts one after every four MCUs.
  addRows(photograph, "restart load", {YCC_420, YCC_422, YCC_444, GREY}, raceLoad, "-restart 1");
  addRows(photograph, "4-unit restart load", {YCC_420}, raceLoad, "-restart 4B");
  addRows(photograph, "progressive load", {YCC_420, YCC_444, GREY}, raceLoad, "-progressive");
  addRows(photograph, "save", {YCC_420, YCC_422, YCC_444, GREY}, raceSave, false);
  addRows(photograph, "progressive save", {YCC_420, YCC_444, GREY}, raceSave, true);
}

}  // namespace zokap::bench
