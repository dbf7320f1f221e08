#include "runtime/thread_record.h"

#include <atomic>

#include "platform/fork.h"
#include "platform/process_exit.h"
#include "platform/spin_lock.h"
#include "runtime/hot_key.h"
#include "runtime/io.h"
#include "runtime/module_calls.h"
#include "runtime/owners.h"
#include "runtime/thread_values.h"

namespace zokap {
namespace {

constexpr int32_t DEFAULT_DITHER_METHOD = 7;  // ordered
constexpr int32_t DEFAULT_RESOLUTION = 150;

constexpr ThreadIoRecord thrFallbackRecord{};

// Guards the count and every change of the two atomics. It is taken before the key list's lock.
constinit SpinLock thrRecordLock;
constinit int thrRecordCount = 0;
constinit std::atomic<ThreadValueKey*> thrRecordKey = nullptr;
// Each thread finds its record in a slot, which also tells when the thread ends. The store keeps every record, so that
// unloading the module can reach them all. The slot lives from the first record to the unloading.
constinit std::atomic<platform::ThreadSlot> recordSlot = platform::NO_THREAD_SLOT;

[[maybe_unused]] const bool recordLockForks =
    platform::holdAcrossFork<thrRecordLock>(platform::LockRank::THREAD_RECORDS);

// The C library calls this as the thread ends, unless an unloading has deleted the slot. It may have checked the slot
// just before the unloading deleted it, and the unloading waits only for the endings that it can count. So counting is
// the first and the last that an ending does in the module's code, and the thread sanitizer adds nothing outside it. A
// thread stopped between the library's check and the count is still not waited for: short of keeping the module loaded
// while the thread lives, POSIX has nothing to close that gap.
__attribute__((no_sanitize("thread"))) void endOfThread(void* /*record*/) {
  const ThreadEnding ending;
  thrEndThread();
}

void beginFirstRecord() {
  if (recordSlot == platform::NO_THREAD_SLOT) recordSlot = platform::createThreadSlot(endOfThread);
  hotKeyRegisterClass();
}

void thrDestroyRecord(void* value) {
  auto* record = static_cast<ThreadIoRecord*>(value);
  ignore(hotKeyClear(*record));  // before the lock: destroying a window runs its procedure
  memFree(record);
  const LockGuard guard(thrRecordLock);
  if (--thrRecordCount == 0) hotKeyUnregisterClass();
}

HeapPtr<ThreadIoRecord> defaultRecord() {
  auto record = heapNew<ThreadIoRecord>();
  if (!record) return nullptr;
  ioInstall(*record, IO_FILE_CALLBACKS);
  record->ditherMethod = DEFAULT_DITHER_METHOD;
  record->xResolution = record->yResolution = DEFAULT_RESOLUTION;
  return record;
}

// A thread whose slot holds no record owns none, so a record that the store holds under its id was left by an ended
// thread of that id: one that first called from the C library's last round of thread-specific destructors, after
// which the slot's destructor is not called, or on Windows one that ended without telling DllMain. It is destroyed
// here, or the new record would take its place in the store and lose it.
void destroyLeftRecord() {
  ThreadValueKey* key = thrRecordKey;
  if (void* left = key ? thrValueTake(key) : nullptr) thrDestroyRecord(left);
}

// Without the slot the record could not end with its thread, and a later thread with the same id would find it, so
// then there is no record.
ThreadIoRecord* thrCreateRecord() {
  destroyLeftRecord();
  const LockGuard guard(thrRecordLock);
  if (!thrRecordKey) thrRecordKey = thrKeyCreate(thrDestroyRecord);
  auto record = defaultRecord();
  if (!record || !thrValueSet(thrRecordKey, record.get())) return nullptr;
  if (thrRecordCount++ == 0) beginFirstRecord();
  // Other threads may go on using their records while the process exits, so the module must know when it does.
  platform::watchForProcessExit();
  const platform::ThreadSlot slot = recordSlot;
  if (slot == platform::NO_THREAD_SLOT || !platform::setThreadSlotValue(slot, record.get())) {
    thrValueTake(thrRecordKey);
    if (--thrRecordCount == 0) hotKeyUnregisterClass();
    return nullptr;
  }
  return record.release();
}

// In a child of fork() only the forking thread goes on, under an id of its own. The other threads are not there, so
// their records end.
void keepOnlyTheForkingThread() { thrValueKeepOnly(thrRecordKey, thrFindRecord()); }

[[maybe_unused]] const bool childForgets = platform::afterForkInChild(keepOnlyTheForkingThread);

}  // namespace

ThreadIoRecord* thrFindRecord() {
  const platform::ThreadSlot slot = recordSlot;
  return slot == platform::NO_THREAD_SLOT ? nullptr : static_cast<ThreadIoRecord*>(platform::threadSlotValue(slot));
}

ThreadIoRecord* thrOwnRecord() {
  ThreadIoRecord* record = thrFindRecord();
  return record ? record : thrCreateRecord();
}

const ThreadIoRecord& thrCurrentRecord() {
  const ThreadIoRecord* record = thrOwnRecord();
  return record ? *record : thrFallbackRecord;
}

void thrAdoptHostRecord(const ThreadIoRecord* host) {
  ThreadIoRecord* record = host ? thrOwnRecord() : nullptr;
  if (!record) return;
  ioInstall(*record, ioCallbacksOf(*host));
  record->ditherMethod = host->ditherMethod;
  record->xResolution = host->xResolution;
  record->yResolution = host->yResolution;
}

void* thrSetColorCache(void* cache) {
  ThreadIoRecord* record = thrOwnRecord();
  return record ? std::exchange(record->colorMatchCache, cache) : nullptr;
}

// The store, not the slot, says whether the record is still there: an unloading may have destroyed it meanwhile.
void thrEndThread() {
  const platform::ThreadSlot slot = recordSlot;
  if (slot != platform::NO_THREAD_SLOT) platform::setThreadSlotValue(slot, nullptr);
  if (void* record = thrValueTake(thrRecordKey)) thrDestroyRecord(record);
}

// The slot goes first, so that no thread that ends from now on calls into the module for its record. Those that already
// do may run alongside, and the caller waits for them.
void thrShutdown() {
  const platform::ThreadSlot slot = recordSlot.exchange(platform::NO_THREAD_SLOT);
  if (slot != platform::NO_THREAD_SLOT) platform::deleteThreadSlot(slot);
  thrKeyDeleteAll();
  thrRecordKey = nullptr;
}

}  // namespace zokap
