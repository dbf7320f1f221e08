/*
 * Picks, by colour and number of passes, the list of scans for an image from two tables built at
 * compile time. In each row a coefficient is first sent with `ah` 0, and each later scan of it
 * takes as `ah` the `al` of the one before, until `al` is 0. Small helpers pair components with
 * bands, so that a row reads as the order of its scans.
 */
#include "codec/drivers/scan.h"

namespace zokap {
namespace {

// Some components, before it is said what a scan codes of them.
struct Components {
  std::array<uint8_t, 4> indexes;
  uint8_t count;

  constexpr ScanDescriptor band(uint8_t ss, uint8_t se, uint8_t ah = 0, uint8_t al = 0) const {
    return {indexes, count, ss, se, ah, al};
  }
  constexpr ScanDescriptor whole() const { return band(0, 63); }
  // A progressive scan may not mix the DC coefficient with AC ones, hence this pair beside
  // whole().
  constexpr ScanDescriptor dc(uint8_t ah, uint8_t al) const { return band(0, 0, ah, al); }
  constexpr ScanDescriptor ac(uint8_t ah, uint8_t al) const { return band(1, 63, ah, al); }
};

constexpr Components Y{{0}, 1};
constexpr Components CB{{1}, 1};
constexpr Components CR{{2}, 1};
constexpr Components CBCR{{1, 2}, 2};
constexpr Components ALL{{0, 1, 2}, 3};

// Row n - 1 holds the n scans of a script.
using Scripts = ScanDescriptor[MAX_PASSES][MAX_PASSES];

constexpr Scripts COLOR_SCRIPTS{
    {ALL.whole()},
    {Y.whole(), CBCR.whole()},
    {Y.whole(), CR.whole(), CB.whole()},
    {ALL.dc(0, 0), Y.ac(0, 0), CR.ac(0, 0), CB.ac(0, 0)},
    {ALL.dc(0, 0), Y.ac(0, 1), CR.ac(0, 0), CB.ac(0, 0), Y.ac(1, 0)},
    {ALL.dc(0, 1), Y.ac(0, 1), CR.ac(0, 0), CB.ac(0, 0), ALL.dc(1, 0), Y.ac(1, 0)},
    {ALL.dc(0, 1), Y.ac(0, 1), CR.ac(0, 1), CB.ac(0, 0), ALL.dc(1, 0), Y.ac(1, 0), CR.ac(1, 0)},
    {ALL.dc(0, 1), Y.ac(0, 1), CR.ac(0, 1), CB.ac(0, 1), ALL.dc(1, 0), Y.ac(1, 0), CR.ac(1, 0), CB.ac(1, 0)},
    {ALL.dc(0, 1), Y.band(1, 5, 0, 1), CR.ac(0, 1), CB.ac(0, 1), Y.band(6, 63, 0, 1), ALL.dc(1, 0), Y.ac(1, 0),
     CR.ac(1, 0), CB.ac(1, 0)},
    {ALL.dc(0, 1), Y.band(1, 5, 0, 2), CR.ac(0, 1), CB.ac(0, 1), Y.band(6, 63, 0, 2), Y.ac(2, 1), ALL.dc(1, 0),
     Y.ac(1, 0), CR.ac(1, 0), CB.ac(1, 0)},
};

// In nine passes, 6 to 16 and 17 to 63 are first sent apart, then refined together as 6 to 63.
constexpr Scripts GREY_SCRIPTS{
    {Y.whole()},
    {Y.dc(0, 0), Y.ac(0, 0)},
    {Y.dc(0, 0), Y.ac(0, 1), Y.ac(1, 0)},
    {Y.dc(0, 1), Y.ac(0, 1), Y.dc(1, 0), Y.ac(1, 0)},
    {Y.dc(0, 1), Y.band(1, 5, 0, 1), Y.band(6, 63, 0, 1), Y.dc(1, 0), Y.ac(1, 0)},
    {Y.dc(0, 1), Y.band(1, 5, 0, 2), Y.band(6, 63, 0, 2), Y.ac(2, 1), Y.dc(1, 0), Y.ac(1, 0)},
    {Y.dc(0, 1), Y.band(1, 5, 0, 2), Y.band(6, 63, 0, 2), Y.band(1, 5, 2, 1), Y.band(6, 63, 2, 1), Y.dc(1, 0),
     Y.ac(1, 0)},
    {Y.dc(0, 1), Y.band(1, 5, 0, 2), Y.band(6, 63, 0, 2), Y.band(1, 5, 2, 1), Y.band(6, 63, 2, 1), Y.dc(1, 0),
     Y.band(1, 5, 1, 0), Y.band(6, 63, 1, 0)},
    {Y.dc(0, 1), Y.band(1, 5, 0, 2), Y.band(6, 16, 0, 2), Y.band(17, 63, 0, 2), Y.band(1, 5, 2, 1), Y.band(6, 63, 2, 1),
     Y.dc(1, 0), Y.band(1, 5, 1, 0), Y.band(6, 63, 1, 0)},
    {Y.dc(0, 1), Y.band(1, 5, 0, 2), Y.band(6, 16, 0, 2), Y.band(17, 63, 0, 2), Y.band(1, 5, 2, 1), Y.band(6, 16, 2, 1),
     Y.band(17, 63, 2, 1), Y.dc(1, 0), Y.band(1, 5, 1, 0), Y.band(6, 63, 1, 0)},
};

}  // namespace

std::span<const ScanDescriptor> cdcScanScript(bool color, int passes) {
  const Scripts& scripts = color ? COLOR_SCRIPTS : GREY_SCRIPTS;
  // `passes` must be 1 to MAX_PASSES. 4 gives row 3 and its four scans, without the empty places
  // behind them.
  return {scripts[passes - 1], static_cast<size_t>(passes)};
}

}  // namespace zokap
