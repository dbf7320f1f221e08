// What files, row callbacks and containers add to the time of the buffer exports. The figures include the host's own
// copying of every row.
#include "measure.h"
#include "module.h"
#include "suites.h"

namespace zokap::bench {
namespace {

// A way through fltSave and fltLoad, and the JPEG stream that has the same sampling and scale.
struct Route {
  const char* name;
  SaveSettings settings;
  SaveSettings jpeg;
};

constexpr Route ROUTES[] = {
    {"JPEG file", {FMT_JPEG_420, 15}, {FMT_JPEG_420, 15}},
    {"TIFF file", {FMT_TIFF_JPEG_420, 15}, {FMT_JPEG_420, 15}},
    {"proprietary file", {FMT_KELM, QF_PRESET_3}, {FMT_JPEG_422, 15}},
    {"proprietary TIFF file", {FMT_TIFF_KELM, QF_PRESET_3}, {FMT_JPEG_422, 15}},
};

double raceLoad(benchmark::State& state, Picture picture, const Route& route) {
  const test::TempDir folder;
  saveFile(folder / "image", picture, route.settings);
  const Blob coded = savedBuffer(picture, route.jpeg);
  return raceRatio(state, picture.megapixels(),
                   {[&] { loadFile(folder / "image", picture); }, [&] { loadBuffer(coded, picture); }});
}

// Every round writes a new file: replacing one makes some file systems wait for the disk.
double raceSave(benchmark::State& state, const Picture& picture, const Route& route) {
  const test::TempDir folder;
  Blob room = roomToCode(picture);
  int round = 0;
  return raceRatio(state, picture.megapixels(),
                   {[&] { saveFile(folder / std::to_string(++round), picture, route.settings); },
                    [&] { saveBuffer(picture, route.jpeg, room); }});
}

}  // namespace

void addRouteRaces(const Picture& photograph) {
  describeTable("routes", "Time through callbacks over that of the buffer exports on JPEG data (at most 1.2)");
  for (const Route& route : ROUTES) {
    addMeasurement({"routes", route.name, "load"}, 2 * ROUNDS,
                   [&](auto& state) { return raceLoad(state, photograph, route); });
    addMeasurement({"routes", route.name, "save"}, 2 * ROUNDS,
                   [&](auto& state) { return raceSave(state, photograph, route); });
  }
}

}  // namespace zokap::bench
