/*
 * Keeps a linked list of keys, each with its own list of values tagged by thread id, all behind
 * one spin lock. A call that is given a key first looks its address up in the list, so a null or
 * unlisted pointer is refused without being read. What is to be destroyed is unlinked under the
 * lock and torn down after its release, so that a destructor can call back into the store without
 * meeting the held lock.
 */
#include "runtime/thread_values.h"

#include "platform/fork.h"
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

constinit SpinLock thrKeyListLock;  // guards the keys and all their entries
constinit ThreadValueKey* keyList = nullptr;

// fork() copies the calling thread alone: a lock that another thread held at that moment would
// stay taken in the child for good.
[[maybe_unused]] const bool keyListLockForks =
    platform::holdAcrossFork<thrKeyListLock>(platform::LockRank::THREAD_VALUES);

// The link that points at the key; it holds null when the key is not listed.
ThreadValueKey*& linkTo(const ThreadValueKey* key) {
  ThreadValueKey** link = &keyList;
  while (*link && *link != key) link = &(*link)->next;
  return *link;
}

// The link that points at the calling thread's entry; it holds null when there is none.
ThreadValueEntry*& linkToEntry(ThreadValueKey& key) {
  const uint32_t threadId = platform::currentThreadId();
  ThreadValueEntry** link = &key.entries;
  while (*link && (*link)->threadId != threadId) link = &(*link)->next;
  return *link;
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

void destroyEntries(ThreadValueEntry* entries, ThreadValueDestructor destructor) {
  while (entries) {
    // The loop has moved on before the destructor runs, and the entry's memory goes at the end of
    // the pass, after its value.
    const HeapPtr<ThreadValueEntry> entry(std::exchange(entries, entries->next));
    if (destructor) destructor(entry->value);
  }
}

void destroy(ThreadValueKey* key) {
  destroyEntries(key->entries, key->destructor);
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
  // The whole list is detached first, so a destructor that asks for one of these keys finds it no
  // longer listed.
  for (ThreadValueKey* key = unlinkAll(); key;) destroy(std::exchange(key, key->next));
}

bool thrKeyIsValid(const ThreadValueKey* key) {
  const LockGuard guard(thrKeyListLock);
  return linkTo(key) != nullptr;
}

bool thrValueSet(ThreadValueKey* key, void* value) {
  const LockGuard guard(thrKeyListLock);
  if (!linkTo(key)) return false;
  if (ThreadValueEntry* entry = linkToEntry(*key)) {
    // The old value is dropped without its destructor; the caller still has to dispose of it.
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
  ThreadValueKey* listed = linkTo(key);
  const ThreadValueEntry* entry = listed ? linkToEntry(*listed) : nullptr;
  return entry ? entry->value : nullptr;
}

void* thrValueTake(ThreadValueKey* key) {
  // Declared outside the locked block so that the entry is freed after the lock is released.
  HeapPtr<ThreadValueEntry> taken;
  {
    const LockGuard guard(thrKeyListLock);
    if (!linkTo(key)) return nullptr;
    ThreadValueEntry*& link = linkToEntry(*key);
    if (!link) return nullptr;
    taken.reset(std::exchange(link, link->next));
  }
  return taken->value;
}

void thrValueKeepOnly(ThreadValueKey* key, const void* kept) {
  ThreadValueEntry* others = nullptr;
  {
    const LockGuard guard(thrKeyListLock);
    if (!linkTo(key)) return;
    ThreadValueEntry* entry = std::exchange(key->entries, nullptr);
    while (entry) {
      ThreadValueEntry* next = entry->next;
      const bool keep = kept && entry->value == kept;
      // The entry still bears the id from before the fork; without the new one the thread could
      // not find its value.
      if (keep) entry->threadId = platform::currentThreadId();
      // Pushes the entry onto the list it belongs to. With a null `kept` they all land in
      // `others`.
      entry->next = std::exchange(keep ? key->entries : others, entry);
      entry = next;
    }
  }
  destroyEntries(others, key->destructor);
}

}  // namespace zokap
