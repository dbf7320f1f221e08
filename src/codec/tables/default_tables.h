// The tables that every save starts from and that the proprietary format implies, and the scaling of a quantisation
// table by the quality factor.
#pragma once

#include "codec/tables/table_set.h"
#include "runtime/status.h"

namespace zokap {

// T.81 Tables K.3 to K.6, which a stream without a DHT implies.
extern const HuffmanTable DC_LUMINANCE;
extern const HuffmanTable DC_CHROMINANCE;
extern const HuffmanTable AC_LUMINANCE;
extern const HuffmanTable AC_CHROMINANCE;

// Quantisation values in natural order, as T.81 Annex K prints them.
using BaseQuantTable = std::array<uint8_t, 64>;

struct DefaultTableSet {
  int componentCount = 0;
  TableRefs<BaseQuantTable> quant{};
  TableRefs<HuffmanTable> dc{};
  TableRefs<HuffmanTable> ac{};
};

// The largest quantisation value: an 8-bit DQT can declare no more than 255, while implied tables may go further.
enum class QuantLimit : uint16_t { Declared = 255, Implied = 32767 };

// The defaults of a LAYOUT_ code; ERR_BAD_FORMAT for any other number.
Status qntGetDefaultTables(int layout, DefaultTableSet& set);

// Scales a table by quality / 50; ERR_BAD_QUANT_SCALE for a quality outside 1..255.
Status qntScaleTable(const BaseQuantTable& base, int quality, QuantLimit limit, QuantTable& scaled);

// Gives every component of the layout its default tables, those for quantisation scaled into the set's records.
// The lossless layouts have none of these and ignore the quality.
Status qntUseDefaultTables(TableSet& tables, int layout, int quality, QuantLimit limit);

}  // namespace zokap
