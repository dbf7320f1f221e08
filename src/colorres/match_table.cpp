/*
 * Allocates, fills and frees tables from 15-bit colour keys to palette entries; zeroed memory is a
 * valid empty table because entries hold the index plus 1.
 */
#include "colorres/match_table.h"

#include "bitmap/nearest.h"

namespace zokap {

OwnedMatchTable cmatchAllocTable() {
  return OwnedMatchTable(static_cast<ColorMatchTable*>(memCalloc(1, sizeof(ColorMatchTable))));
}

uint32_t cmatchNearestToCell(const RGBQUAD* palette, uint32_t count, uint32_t key) {
  // A field of 31 becomes 248, not 255, so white is matched as (248, 248, 248).
  const auto corner = [&](size_t channel) { return static_cast<int>(cmatchKeyFields(key)[channel] << 3); };
  return static_cast<uint32_t>(cmatchNearest(palette, count, corner(0), corner(1), corner(2)));
}

ColorMatchTable* cmatchBuildTable(const RGBQUAD* palette, uint32_t count) {
  OwnedMatchTable table = cmatchAllocTable();
  if (!table) return nullptr;
  for (uint32_t key = 0; key < MATCH_KEY_COUNT; ++key) table->setIndex(key, cmatchNearestToCell(palette, count, key));
  return table.release();
}

Status cmatchFreeTable(ColorMatchTable* table) {
  memFree(table);
  return STATUS_OK;
}

}  // namespace zokap
