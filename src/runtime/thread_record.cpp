#include "runtime/thread_record.h"

#include <atomic>

#include "platform/process_exit.h"
#include "platform/spin_lock.h"
#include "runtime/hot_key.h"
#include "runtime/io.h"
#include "runtime/owners.h"
#include "runtime/thread_values.h"

namespace zokap {
namespace {

constexpr int32_t DEFAULT_DITHER_METHOD = 7;  // ordered
constexpr int32_t DEFAULT_RESOLUTION = 150;

constexpr ThreadIoRecord thrFallbackRecord{};

SpinLock thrRecordLock;  // guards the count and every change of the two atomics; taken before the key list's lock
int thrRecordCount = 0;
std::atomic<ThreadValueKey*> thrRecordKey = nullptr;
// The store searches under a lock, so each thread also keeps its record in a slot.
std::atomic<platform::ThreadSlot> recordSlot = platform::NO_THREAD_SLOT;

// Other threads may go on using their records while the process exits, so the module must know when it does.
void beginFirstRecord() {
  platform::watchForProcessExit();
  recordSlot = platform::createThreadSlot();
  hotKeyRegisterClass();
}

void endLastRecord() {
  const platform::ThreadSlot slot = recordSlot.exchange(platform::NO_THREAD_SLOT);
  if (slot != platform::NO_THREAD_SLOT) platform::deleteThreadSlot(slot);
  hotKeyUnregisterClass();
}

void thrDestroyRecord(void* value) {
  auto* record = static_cast<ThreadIoRecord*>(value);
  ignore(hotKeyClear(*record));  // before the lock: destroying a window runs its procedure
  memFree(record);
  const LockGuard guard(thrRecordLock);
  if (--thrRecordCount == 0) endLastRecord();
}

HeapPtr<ThreadIoRecord> defaultRecord() {
  auto record = heapNew<ThreadIoRecord>();
  if (!record) return nullptr;
  ioInstall(*record, IO_FILE_CALLBACKS);
  record->ditherMethod = DEFAULT_DITHER_METHOD;
  record->xResolution = record->yResolution = DEFAULT_RESOLUTION;
  return record;
}

ThreadIoRecord* thrCreateRecord() {
  const LockGuard guard(thrRecordLock);
  if (!thrRecordKey) thrRecordKey = thrKeyCreate(thrDestroyRecord);
  auto record = defaultRecord();
  if (!record || !thrValueSet(thrRecordKey, record.get())) return nullptr;
  if (thrRecordCount++ == 0) beginFirstRecord();
  return record.release();
}

}  // namespace

ThreadIoRecord* thrFindRecord() {
  const platform::ThreadSlot slot = recordSlot;
  const bool hasSlot = slot != platform::NO_THREAD_SLOT;
  void* record = hasSlot ? platform::threadSlotValue(slot) : nullptr;
  if (!record) {
    record = thrValueGet(thrRecordKey);
    if (record && hasSlot) platform::setThreadSlotValue(slot, record);
  }
  return static_cast<ThreadIoRecord*>(record);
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

void thrShutdown() {
  thrKeyDeleteAll();
  thrRecordKey = nullptr;
}

}  // namespace zokap
