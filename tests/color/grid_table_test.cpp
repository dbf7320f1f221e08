/*
 * Tests conversions by a grid of colours, read from a TIFF file or taken from the resources. The
 * TableFile fixture holds a table of zeros; a test sets the entries it needs, write stores them
 * with a chosen directory, and the options returned lead the converter to that file. Entries must
 * therefore be set before write is called. The resource tables are compared with the profiles
 * instead.
 */
#include <map>

#include "color/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

// The first four are TIFF tags. DATA_AT is a file offset, right behind the 8 bytes of the header.
constexpr uint32_t WIDTH = 256, HEIGHT = 257, STRIP = 273, SAMPLES = 277, DATA_AT = 8;
using Directory = std::map<uint32_t, uint32_t, std::greater<>>;  // not in TIFF's order, which must not matter

// 289 * 289 pixels are exactly the 17^4 points of a grid with four inks. The 190 * 190 pixels of
// the next image hold 33^3 = 35937 points with 163 to spare.
const Directory CMYK_IMAGE = {{WIDTH, 289}, {HEIGHT, 289}, {262, 2}, {STRIP, DATA_AT}, {SAMPLES, 3}};
const Directory LAB_IMAGE = {{WIDTH, 190}, {HEIGHT, 190}, {STRIP, DATA_AT}, {SAMPLES, 3}};

class TableFile : public testing::Test {
 protected:
  ColorOptions write(const Directory& directory) const {
    Blob file = {'I', 'I', 42, 0};
    const auto put = [&](uint32_t value, int bytes) {
      // Low byte first, as "II" demands: 289 in four bytes is 33, 1, 0, 0.
      for (int i = 0; i < bytes; ++i) file.push_back(value >> 8 * i);
    };
    put(DATA_AT + table.size(), 4);
    file.insert(file.end(), table.begin(), table.end());
    put(directory.size(), 2);
    // An entry has 12 bytes: tag, type 4 (a 32-bit number), count 1 and the value.
    for (const auto& [tag, value] : directory) put(tag, 2), put(4, 2), put(1, 4), put(value, 4);
    writeFile(folder / "table.tif", file);

    ColorOptions options = optionsFor(CLR_METHOD_TABLE_FILE);
    setPath(options.tablePath, folder / "table.tif");
    return options;
  }

  void setEntry(size_t index, const Blob& entry) { std::ranges::copy(entry, table.begin() + 3 * index); }

  TempDir folder;
  Blob table = Blob(250563);
};

TEST_F(TableFile, CmykTakesAGridPointOrTheMeanOfTwoCorners) {
  // Grid steps are 16, so the first pixel is point (1, 2, 3, 4), at 4913 + 2 * 289 + 3 * 17 + 4 =
  // 5546.
  setEntry(5546, {1, 2, 3});
  // Cyan 250 lies between points 15 and 16, black 1 between 0 and 1. The mean of these two corners
  // rounds down: 15.5 gives 15 and 0.5 gives 0.
  setEntry(4913 * 15, {10, 255, 0});
  setEntry(4913 * 16 + 1, {21, 255, 1});
  EXPECT_EQ(convert(CS_CMYK, CS_BGR, {16, 32, 48, 64, 250, 0, 0, 1}, write(CMYK_IMAGE)), (Blob{3, 2, 1, 0, 255, 15}));
}

TEST_F(TableFile, CielabHasSignedChroma) {
  // Grid steps are 8 here, so lightness 16 is point 2. The chroma byte 0x80 means -128, which is
  // point 0.
  setEntry(33 * 33 * 2, {7, 8, 9});
  EXPECT_EQ(convert(CS_LAB, CS_RGB, {16, 0x80, 0x80}, write(LAB_IMAGE)), (Blob{7, 8, 9}));

  // White falls between points 31 and 32 on each axis. The chroma has to be averaged as signed
  // numbers: -4 and 2 give -1, and -1.5 also becomes -1.
  setEntry((33 * 33 + 33 + 1) * 31, {200, uint8_t(-4), uint8_t(-3)});
  setEntry((33 * 33 + 33 + 1) * 32, {255, 2, 0});
  EXPECT_EQ(convert(CS_RGB, CS_LAB, {255, 255, 255}, write(LAB_IMAGE)), (Blob{227, uint8_t(-1), uint8_t(-1)}));
}

TEST_F(TableFile, OneThatDoesNotHoldTheTableIsRefused) {
  const ResourceWatch leaks;
  // The huge width times 190 wraps to 36100 in 32 bits, which would look right. A strip at 200'000
  // starts inside the file but runs past its end.
  const Directory changes[] = {
      {{HEIGHT, 191}}, {{HEIGHT, 189}}, {{WIDTH, 0x8000'0000 + 190}}, {{STRIP, 200'000}}, {{STRIP, ~0U}}};
  for (Directory directory : changes) {
    // insert keeps entries that already exist, so the changed tag survives.
    directory.insert(LAB_IMAGE.begin(), LAB_IMAGE.end());
    EXPECT_EQ(creationStatus(CS_LAB, CS_RGB, write(directory)), ERR_READ);
  }
  for (const auto& entry : LAB_IMAGE) {
    Directory directory = LAB_IMAGE;
    directory.erase(entry.first);
    EXPECT_EQ(creationStatus(CS_LAB, CS_RGB, write(directory)), ERR_READ) << entry.first;
  }

  ColorOptions options = write(LAB_IMAGE);
  writeFile(options.tablePath, blobOf("II*"));
  EXPECT_EQ(creationStatus(CS_LAB, CS_RGB, options), ERR_READ);
  setPath(options.tablePath, folder / "missing.tif");
  EXPECT_EQ(creationStatus(CS_LAB, CS_RGB, options), ERR_PROFILE_OPEN);
  setPath(options.tablePath, "");
  EXPECT_EQ(creationStatus(CS_HSV, CS_RGB, options), ERR_NO_FILE_NAME);
}

TEST_F(TableFile, EveryAllocationMayFail) {
  const ColorOptions options = write(LAB_IMAGE);
  failEveryAllocation([&](ResourceWatch& watch, long n) {
    const Status status = watch.failing(n, [&] { return creationStatus(CS_LAB, CS_RGB, options); });
    EXPECT_EQ(status, watch.refused() ? ERR_CONVERTER_MEMORY : STATUS_OK);
  });
}

TEST(ResourceTables, AgreeWithTheProfilesAtTheirGridPoints) {
  const ColorOptions byTable = optionsFor(CLR_METHOD_RESOURCE_TABLE);
  const ColorOptions byProfile = optionsFor(CLR_METHOD_BUILTIN_ICC);
  const auto onGrid = [](Blob pixels) {
    // Multiples of 16 are points of both grids, so no averaging blurs the comparison.
    for (uint8_t& value : pixels) value &= 0xF0;
    return pixels;
  };
  const auto flipChromaCoding = [](Blob lab) {
    // The tables use signed chroma and the profiles chroma offset by 128; flipping the top bit
    // turns either into the other. Lightness stays as it is.
    for (size_t i = 0; i < lab.size(); ++i) lab[i] ^= i % 3 == 0 ? 0 : 0x80;
    return lab;
  };

  const Blob inks = onGrid(colorSweep(4));
  EXPECT_LE(largestDifference(convert(CS_CMYK, CS_RGB, inks, byTable), idealPrint(inks)), 1);
  const Blob rgb = onGrid(colorSweep());
  EXPECT_LE(largestDifference(flipChromaCoding(convert(CS_RGB, CS_LAB, rgb, byTable)),
                              convert(CS_RGB, CS_LAB, rgb, byProfile)),
            1);
  const Blob lab = {128, 144, 112, 192, 112, 160, 64, 136, 136};
  EXPECT_LE(largestDifference(convert(CS_LAB, CS_RGB, flipChromaCoding(lab), byTable),
                              convert(CS_LAB, CS_RGB, lab, byProfile)),
            1);
}

}  // namespace
}  // namespace zokap::test
