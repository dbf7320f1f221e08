#include "color/icc_context.h"

#include <lcms2_plugin.h>

#include <new>

#include "platform/fork.h"
#include "platform/spin_lock.h"
#include "runtime/checked.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

constexpr cmsUInt32Number PLUGIN_VERSION = 2060;  // the first with contexts

// Only the thread that builds a transform sees its profiles, so they need no locks, which a jump would leave held.
cmsPluginMutex noLocks() {
  return {.base = {cmsPluginMagicNumber, PLUGIN_VERSION, cmsPluginMutexSig, nullptr},
          .CreateMutexPtr = [](cmsContext) -> void* { return nullptr; },
          .DestroyMutexPtr = [](cmsContext, void*) {},
          .LockMutexPtr = [](cmsContext, void*) -> cmsBool { return TRUE; },
          .UnlockMutexPtr = [](cmsContext, void*) {}};
}

constinit SharedSpinLock iccCalls;

[[maybe_unused]] const bool iccCallsFork = platform::holdAcrossFork(
    platform::LockRank::ICC_CALLS, [] { iccCalls.lock(); }, [] { iccCalls.unlock(); });

}  // namespace

IccCall::IccCall() { iccCalls.lockShared(); }

IccCall::~IccCall() { iccCalls.unlockShared(); }

void IccContext::Block::linkAfter(Block& other) {
  next = other.next;
  previous = &other;
  next->previous = previous->next = this;
}

void IccContext::Block::unlink() const {
  previous->next = next;
  next->previous = previous;
}

IccContext::~IccContext() {
  if (context_) {
    const IccCall call;
    cmsDeleteContext(context_);
  }
  while (blocks_.next != &blocks_) release(nullptr, blocks_.next + 1);
}

bool IccContext::open() {
  cmsPluginMutex locks = noLocks();
  cmsPluginMemHandler memory = {.base = {cmsPluginMagicNumber, PLUGIN_VERSION, cmsPluginMemHandlerSig, &locks.base},
                                .MallocPtr = allocate,
                                .FreePtr = release,
                                .ReallocPtr = reallocate};
  if (!context_) context_ = cmsCreateContext(&memory, this);
  return context_ && !exhausted_;
}

void* IccContext::allocate(cmsContext context, cmsUInt32Number size) { return reallocate(context, nullptr, size); }

void* IccContext::reallocate(cmsContext context, void* memory, cmsUInt32Number size) {
  // The library's own record of a context comes before the context has an owner, and stays outside the ring.
  auto* owner = static_cast<IccContext*>(cmsGetContextUserData(context));
  Block* old = memory ? static_cast<Block*>(memory) - 1 : nullptr;
  const CheckedSize bytes = CheckedSize(size) + sizeof(Block);
  void* room = bytes.fits() ? memRealloc(old, bytes.value()) : nullptr;
  if (!room) {
    if (owner) owner->exhausted_ = true;
    if (owner && owner->escape_) std::longjmp(*owner->escape_, 1);
    return nullptr;
  }
  if (old) static_cast<Block*>(room)->unlink();  // its neighbours still point to where it was
  auto* block = new (room) Block;
  if (owner) block->linkAfter(owner->blocks_);
  return block + 1;
}

void IccContext::release(cmsContext /*context*/, void* memory) {
  if (!memory) return;
  Block* block = static_cast<Block*>(memory) - 1;
  block->unlink();
  memFree(block);
}

}  // namespace zokap
