// The tables that a host supplies for the resource-table method, sampled from its profiles. A table holds three bytes
// for each grid point, the last axis varying fastest. CIELab is L* with 255 for 100, then a* and b* as signed bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace zokap::host {

// Each is empty on failure.
std::vector<uint8_t> makeCmykToRgbTable();
std::vector<uint8_t> makeLabToRgbTable();
std::vector<uint8_t> makeRgbToLabTable();

}  // namespace zokap::host
