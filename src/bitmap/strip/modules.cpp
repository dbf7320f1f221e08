/*
 * Loads a coder module when its first reference is taken and unloads it when the last one goes.
 * Callers either pair stripLoadModule with stripUnloadModule around a piece of work, or let
 * stripHoldModule keep a reference under an owner's address until stripDropModule gives it back.
 * The module table and the list of holds are shared by all threads and change only under
 * stripLock.
 */
#include "bitmap/strip/modules.h"

#include <array>

#include "platform/fork.h"
#include "platform/modules.h"
#include "platform/spin_lock.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

struct StripModule {
  const char* name;
  // Answered when the module loads but lacks an export. A module that does not load at all gives
  // ERR_CODEC_MODULE for either entry.
  Status exportsMissing;
  platform::Module module = nullptr;
  StripCoder coder{};
  uint32_t refCount = 0;
};

using StripModuleTable = std::array<StripModule, 2>;  // by STRIP_MODULE_ index

// A store's own reference. The store has no field for it, because its layout is the host's.
struct Hold {
  // Serves only as a key to compare; it is never followed.
  const void* owner;
  uint32_t index;
  Hold* next;
};

constinit SpinLock stripLock;  // guards the two below
constinit StripModuleTable stripModules{{{"ZOKAP13S", ERR_CODEC_MODULE}, {"ZOFAX13S", ERR_FAX_MODULE}}};
constinit Hold* holds = nullptr;

// Held while a module loads, whose constructor may call any module, so it comes before every other lock.
[[maybe_unused]] const bool stripLockForks = platform::holdAcrossFork<stripLock>(platform::LockRank::STRIP_MODULES);

// Called with stripLock held. The exports are cleared with the module, since their addresses end
// with it.
void unload(StripModule& entry) {
  platform::unloadModule(entry.module);
  entry.module = nullptr;
  entry.coder = {};
}

template <class Function>
bool findExport(platform::Module module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(platform::findExport(module, name));
  return function != nullptr;
}

Status load(StripModule& entry) {
  entry.module = platform::loadSiblingModule(entry.name);
  if (!entry.module) return ERR_CODEC_MODULE;
  if (findExport(entry.module, "fltLoadBuffer", entry.coder.loadBuffer) &&
      findExport(entry.module, "fltSaveBuffer", entry.coder.saveBuffer)) {
    return STATUS_OK;
  }
  // Leaves the entry empty, so the next request starts a fresh load.
  unload(entry);
  return entry.exportsMissing;
}

// Only takes the hold off the list. The caller gives back the reference after the lock is
// released, because stripUnloadModule takes the same lock.
Hold* unlinkHold(const void* owner) {
  const LockGuard lock(stripLock);
  Hold** link = &holds;
  while (*link && (*link)->owner != owner) link = &(*link)->next;
  Hold* hold = *link;
  if (hold) *link = hold->next;
  return hold;
}

}  // namespace

Status stripLoadModule(uint32_t index, StripCoder* coder) {
  if (index >= stripModules.size()) return ERR_CODEC_MODULE;
  const LockGuard lock(stripLock);
  StripModule& entry = stripModules[index];
  // A failed load returns before the count rises, so the entry stays at 0 references.
  if (entry.refCount == 0) TRY_OK(load(entry));
  ++entry.refCount;
  *coder = entry.coder;
  return STATUS_OK;
}

void stripUnloadModule(uint32_t index) {
  const LockGuard lock(stripLock);
  StripModule& entry = stripModules[index];
  // Each call must match a successful load; one too many would take the count below 0 and wrap it.
  if (--entry.refCount == 0) unload(entry);
}

Status stripHoldModule(uint32_t index, const void* owner) {
  StripCoder unused{};
  TRY_OK(stripLoadModule(index, &unused));
  auto* hold = static_cast<Hold*>(memAlloc(sizeof(Hold)));
  if (!hold) {
    stripUnloadModule(index);
    return ERR_NO_MEMORY;
  }
  // Taken only now, because stripLoadModule and stripUnloadModule above lock for themselves.
  const LockGuard lock(stripLock);
  *hold = {owner, index, holds};
  holds = hold;
  return STATUS_OK;
}

void stripDropModule(const void* owner) {
  Hold* hold = unlinkHold(owner);
  if (!hold) return;
  stripUnloadModule(hold->index);
  memFree(hold);
}

}  // namespace zokap
