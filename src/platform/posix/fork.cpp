#include "platform/fork.h"

#include <pthread.h>

#include <array>

namespace zokap::platform {
namespace {

struct Ranked {
  LockAction takeAll;
  LockAction releaseAll;
};

constexpr size_t MAX_CHILD_HANDLERS = 4;

// Written only while the module loads, read only by the handlers below.
constinit std::array<Ranked, static_cast<size_t>(LockRank::COUNT)> ranks{};
constinit std::array<LockAction, MAX_CHILD_HANDLERS> childHandlers{};
constinit size_t childHandlerCount = 0;
constinit bool handlersRegistered = false;

void takeAll() {
  for (const Ranked& rank : ranks) {
    if (rank.takeAll) rank.takeAll();
  }
}

void releaseAll() {
  for (size_t rank = ranks.size(); rank-- > 0;) {
    if (ranks[rank].releaseAll) ranks[rank].releaseAll();
  }
}

void inChild() {
  releaseAll();
  for (size_t i = 0; i < childHandlerCount; ++i) childHandlers[i]();
}

// pthread_atfork registers under the module's own handle, so that unloading the module removes the handlers.
void registerHandlers() {
  if (!handlersRegistered) handlersRegistered = pthread_atfork(takeAll, releaseAll, inChild) == 0;
}

}  // namespace

bool holdAcrossFork(LockRank rank, LockAction take, LockAction release) {
  ranks[static_cast<size_t>(rank)] = {take, release};
  registerHandlers();
  return true;
}

bool afterForkInChild(LockAction handler) {
  if (childHandlerCount < childHandlers.size()) childHandlers[childHandlerCount++] = handler;
  registerHandlers();
  return true;
}

}  // namespace zokap::platform
