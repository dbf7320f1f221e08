// Builds the Huffman table that suits the symbols counted in a scan.
#pragma once

#include <array>
#include <cstdint>

#include "codec/tables/table_set.h"
#include "runtime/status.h"

namespace zokap {

// How often each symbol occurs.
using HuffmanStats = std::array<uint64_t, MAX_AC_SYMBOLS>;

// Gives each symbol that occurs a code of at most 16 bits, none of them all 1-bits. ERR_HUFFMAN when all 256 symbols
// occur or the codes cannot be made short enough.
Status hufBuildOptimalTable(const HuffmanStats& stats, HuffmanTable& table);

}  // namespace zokap
