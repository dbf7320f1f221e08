/*
 * Reads one photograph, has the suites register their measurements on it, then runs the selected
 * ones and prints the tables. Registration must come before the run, and the photograph must
 * outlive it, because measurements refer to it. A standard exception ends the program with a
 * message and status 1.
 */
#include <cstdio>
#include <exception>

#include "measure.h"
#include "suites.h"

namespace {

constexpr const char* DEFAULT_PHOTOGRAPH = "/usr/share/libjxl-testdata/jxl/flower/flower.pnm";

void printUsage() {
  std::puts("usage: zokap_bench [PHOTOGRAPH.ppm] [--benchmark_filter=REGEX]");
  std::puts("A measurement is named TABLE/ROW/COLUMN; --benchmark_list_tests shows them all.");
}

}  // namespace

int main(int argc, char** argv) try {
  using namespace zokap::bench;
  benchmark::Initialize(&argc, argv, printUsage);
  // Initialize has taken out the options it knows, so what is left is a path or a mistyped option.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    printUsage();
    return 1;
  }

  const Picture photograph = readPhotograph(argc == 2 ? argv[1] : DEFAULT_PHOTOGRAPH);
  addPeerRaces(photograph);
  addRouteRaces(photograph);
  addThreadScaling(photograph);
  addSizeScaling(photograph);
  addLosslessRaces(photograph);
  addBitmapRaces(photograph);
  runMeasurements();
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "zokap_bench: %s\n", error.what());
  return 1;
}
