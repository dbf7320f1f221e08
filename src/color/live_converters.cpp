// Every converted row asks whether its handle is live, so the answer must not make threads wait for each other. The
// handles are spread over many short lists, and the newest of a list, nearly always its only one, is found without a
// lock.

#include <algorithm>
#include <atomic>

#include "color/converter_record.h"
#include "platform/fork.h"
#include "platform/spin_lock.h"

namespace zokap {
namespace {

constexpr int BUCKET_BITS = 8;
constexpr size_t CACHE_LINE = 64;

struct alignas(CACHE_LINE) Bucket {
  SpinLock lock;
  std::atomic<ColorConverter*> newest = nullptr;

  // With the lock held. Null when `converter` is the newest, or is not here.
  ColorConverter* predecessorOf(const ColorConverter* converter) const {
    ColorConverter* live = newest;
    while (live && live->nextLive != converter) live = live->nextLive;
    return live;
  }
};

constinit std::array<Bucket, size_t{1} << BUCKET_BITS> buckets;

[[maybe_unused]] const bool bucketLocksFork = platform::holdAcrossFork(
    platform::LockRank::CONVERTERS, [] { std::ranges::for_each(buckets, [](Bucket& bucket) { bucket.lock.lock(); }); },
    [] { std::ranges::for_each(buckets, [](Bucket& bucket) { bucket.lock.unlock(); }); });

// Fibonacci hashing, because the heaps of different threads hand out addresses that differ only in their high bits.
Bucket& bucketOf(const ColorConverter* converter) {
  constexpr uint64_t GOLDEN_RATIO = 0x9E3779B97F4A7C15;
  return buckets[reinterpret_cast<uintptr_t>(converter) * GOLDEN_RATIO >> (64 - BUCKET_BITS)];
}

}  // namespace

void clrHandleAppend(ColorConverter& converter) {
  Bucket& bucket = bucketOf(&converter);
  const LockGuard guard(bucket.lock);
  converter.nextLive = bucket.newest;
  bucket.newest = &converter;
}

bool clrHandleUnlink(const ColorConverter* converter) {
  if (!converter) return false;
  Bucket& bucket = bucketOf(converter);
  const LockGuard guard(bucket.lock);
  if (bucket.newest == converter) {
    bucket.newest = converter->nextLive;
    return true;
  }
  ColorConverter* predecessor = bucket.predecessorOf(converter);
  if (predecessor) predecessor->nextLive = converter->nextLive;
  return predecessor != nullptr;
}

bool clrHandleFind(const ColorConverter* converter) {
  if (!converter) return false;
  Bucket& bucket = bucketOf(converter);
  if (bucket.newest == converter) return true;
  const LockGuard guard(bucket.lock);
  return bucket.newest == converter || bucket.predecessorOf(converter);
}

}  // namespace zokap
