#include "runtime/thread_values.h"

#include "platform/spin_lock.h"
#include "runtime/owners.h"

namespace zokap {

struct ThreadValueEntry {
  ThreadValueEntry* next;
  uint32_t threadId;
  void* value;
};

struct ThreadValueKey {
  ThreadValueKey* next;
  ThreadValueDestructor destructor;
  ThreadValueEntry* entries;
};

namespace {

SpinLock thrKeyListLock;  // guards the keys and all their entries
ThreadValueKey* keyList = nullptr;

// The link that points at the key; it holds null when the key is not listed.
ThreadValueKey*& linkTo(const ThreadValueKey* key) {
  ThreadValueKey** link = &keyList;
  while (*link && *link != key) link = &(*link)->next;
  return *link;
}

ThreadValueEntry* thrEntryFind(const ThreadValueKey& key) {
  const uint32_t threadId = platform::currentThreadId();
  ThreadValueEntry* entry = key.entries;
  while (entry && entry->threadId != threadId) entry = entry->next;
  return entry;
}

bool unlink(const ThreadValueKey* key) {
  const LockGuard guard(thrKeyListLock);
  ThreadValueKey*& link = linkTo(key);
  if (!link) return false;
  link = link->next;
  return true;
}

ThreadValueKey* unlinkAll() {
  const LockGuard guard(thrKeyListLock);
  return std::exchange(keyList, nullptr);
}

void destroy(ThreadValueKey* key) {
  while (key->entries) {
    const HeapPtr<ThreadValueEntry> entry(std::exchange(key->entries, key->entries->next));
    if (key->destructor) key->destructor(entry->value);
  }
  memFree(key);
}

}  // namespace

ThreadValueKey* thrKeyCreate(ThreadValueDestructor destructor) {
  const LockGuard guard(thrKeyListLock);
  auto key = heapNew<ThreadValueKey>(keyList, destructor, nullptr);
  return key ? keyList = key.release() : nullptr;
}

bool thrKeyDelete(ThreadValueKey* key) {
  if (!unlink(key)) return false;
  destroy(key);
  return true;
}

void thrKeyDeleteAll() {
  for (ThreadValueKey* key = unlinkAll(); key;) destroy(std::exchange(key, key->next));
}

bool thrKeyIsValid(const ThreadValueKey* key) {
  const LockGuard guard(thrKeyListLock);
  return linkTo(key) != nullptr;
}

bool thrValueSet(ThreadValueKey* key, void* value) {
  const LockGuard guard(thrKeyListLock);
  if (!linkTo(key)) return false;
  if (ThreadValueEntry* entry = thrEntryFind(*key)) {
    entry->value = value;
    return true;
  }
  auto entry = heapNew<ThreadValueEntry>(key->entries, platform::currentThreadId(), value);
  if (!entry) return false;
  key->entries = entry.release();
  return true;
}

void* thrValueGet(const ThreadValueKey* key) {
  const LockGuard guard(thrKeyListLock);
  const ThreadValueEntry* entry = linkTo(key) ? thrEntryFind(*key) : nullptr;
  return entry ? entry->value : nullptr;
}

}  // namespace zokap
