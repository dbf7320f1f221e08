// Runs during the build: writes the host's colour profiles and tables into the working directory.

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "grid_tables.h"
#include "profiles.h"

namespace {

// The makers report failure as an empty vector, so that counts as failure here too, although the
// file has been created by then.
bool writeFile(const char* name, const std::vector<uint8_t>& bytes) {
  std::ofstream file(name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so an error that appears only at the flush is still seen by the
  // test below.
  file.close();
  if (!bytes.empty() && file) return true;
  std::cerr << "cannot make " << name << '\n';
  return false;
}

}  // namespace

int main() {
  using namespace zokap::host;
  // The chain stops at the first failure; files already written stay on disk.
  const bool written =
      writeFile("rgb.icc", profileBytes(makeRgbProfile())) && writeFile("lab.icc", profileBytes(makeLabProfile())) &&
      writeFile("cmyk.icc", profileBytes(makeInkProfile(cmsSigCmykData))) &&
      writeFile("cmy.icc", profileBytes(makeInkProfile(cmsSigCmyData))) &&
      writeFile("cmyk_to_rgb.table", makeCmykToRgbTable()) && writeFile("lab_to_rgb.table", makeLabToRgbTable()) &&
      writeFile("rgb_to_lab.table", makeRgbToLabTable());
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
