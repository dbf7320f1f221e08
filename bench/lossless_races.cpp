// 16-bit lossless coding, which the peer does not have, against the `jpeg` program. Both read and write files; the
// program's time also includes its start and its PGM file.
#include <stdexcept>

#include "measure.h"
#include "module.h"
#include "suites.h"

namespace zokap::bench {
namespace {

constexpr SaveSettings LOSSLESS{FMT_JPEG_444, QF_LOSSLESS};

void runProgram(const test::TempDir& folder, const std::string& arguments) {
  const auto outcome = folder.run("jpeg " + arguments);
  if (outcome.status != 0) throw std::runtime_error("jpeg: " + outcome.err);
}

// The module's and the program's best times.
std::vector<double> timeCoding(benchmark::State& state, Picture grey, bool saving) {
  const test::TempDir folder;
  test::writeFile(folder / "in.pgm", deepPgmOf(grey));
  saveFile(folder / "in.jpg", grey, LOSSLESS);
  int round = 0;
  const auto newFile = [&] { return std::to_string(++round); };
  if (saving) {
    return timeInTurn(state, {[&] { saveFile(folder / newFile(), grey, LOSSLESS); },
                              [&] { runProgram(folder, "-p -c in.pgm " + newFile()); }});
  }
  return timeInTurn(state,
                    {[&] { loadFile(folder / "in.jpg", grey); }, [&] { runProgram(folder, "in.jpg " + newFile()); }});
}

}  // namespace

void addLosslessRaces(const Picture& photograph) {
  describeTable("lossless", "Megapixels a second at 16 bits, lossless (ours above the program's)");
  for (const bool saving : {false, true}) {
    for (const int contender : {0, 1}) {
      const Cell cell{"lossless", saving ? "save" : "load", contender == 0 ? "ours" : "jpeg"};
      addMeasurement(cell, ROUNDS / 3, [=, &photograph](auto& state) {
        return photograph.megapixels() / timeCoding(state, greyOf(photograph, 16), saving)[contender];
      });
    }
  }
}

}  // namespace zokap::bench
