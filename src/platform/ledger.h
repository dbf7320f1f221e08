// The seam through which tests watch the module's resources: it counts them, makes the n-th allocation fail, and
// chooses what fresh heap memory holds. In a host no ledger is installed, and each check is one load of a null pointer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zokap::platform {

struct Ledger {
  std::atomic<long> attempts = 0;  // allocations asked for: heap, global blocks, mappings and palettes
  std::atomic<long> live = 0;      // resources acquired less those released, open files included
  long failAt = 0;                 // the attempt that fails, counted from 1; 0: none
  size_t largest = std::numeric_limits<size_t>::max();  // larger allocations fail
  uint8_t freshByte = 0xA5;                             // fills memory that is handed out uninitialised
};

inline std::atomic<Ledger*> activeLedger = nullptr;

// Whether an allocation may be tried.
inline bool admitAllocation(size_t bytes) {
  Ledger* ledger = activeLedger.load(std::memory_order_acquire);
  return !ledger || (++ledger->attempts != ledger->failAt && bytes <= ledger->largest);
}

inline void noteAcquired() {
  if (Ledger* ledger = activeLedger.load(std::memory_order_acquire)) ++ledger->live;
}

inline void noteReleased() {
  if (Ledger* ledger = activeLedger.load(std::memory_order_acquire)) --ledger->live;
}

inline void noteUninitialised(void* memory, size_t bytes) {
  if (Ledger* ledger = activeLedger.load(std::memory_order_acquire)) std::memset(memory, ledger->freshByte, bytes);
}

}  // namespace zokap::platform
