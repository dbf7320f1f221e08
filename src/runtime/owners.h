// Owners that release on every path, in place of standard containers: the module has no exceptions, so an allocation
// that fails gives an empty owner, which tests false.
#pragma once

#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "runtime/checked.h"
#include "runtime/memory.h"

namespace zokap {

// All that the 32-bit heap promises.
inline constexpr size_t HEAP_ALIGNMENT = 8;

// An array of plain values on the heap, aligned as T asks, also beyond what the heap itself promises.
template <class T>
class HeapArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  HeapArray() = default;
  HeapArray(HeapArray&& other) noexcept { swap(other); }
  HeapArray& operator=(HeapArray&& other) noexcept {
    HeapArray(std::move(other)).swap(*this);
    return *this;
  }
  ~HeapArray() { memFree(block_); }

  // The pages of a large zeroed array are not touched until they are used.
  static HeapArray zeroed(CheckedSize count) { return HeapArray(count, true); }
  static HeapArray uninitialised(CheckedSize count) { return HeapArray(count, false); }

  explicit operator bool() const { return data_ != nullptr; }
  T* data() const { return data_; }
  size_t size() const { return size_; }
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }
  T& operator[](size_t index) const { return data_[index]; }
  std::span<T> span() const { return {data_, size_}; }

 private:
  static constexpr size_t SLACK = alignof(T) > HEAP_ALIGNMENT ? alignof(T) - 1 : 0;

  HeapArray(CheckedSize count, bool zero) {
    const CheckedSize bytes = count * sizeof(T) + SLACK;
    if (!bytes.fits()) return;
    size_t room = bytes.value();
    void* start = block_ = zero ? memCalloc(room, 1) : memAlloc(room);
    if (!start) return;
    size_ = count.value();
    data_ = static_cast<T*>(std::align(alignof(T), size_ * sizeof(T), start, room));
  }

  void swap(HeapArray& other) {
    std::swap(block_, other.block_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  void* block_ = nullptr;
  T* data_ = nullptr;
  size_t size_ = 0;
};

// An object that needs wider alignment lies some way into its block, and the byte before it tells how far.
struct HeapDelete {
  template <class T>
  void operator()(T* object) const {
    object->~T();
    auto* place = reinterpret_cast<uint8_t*>(object);
    memFree(alignof(T) > HEAP_ALIGNMENT ? place - place[-1] : place);
  }
};

// One object on the heap.
template <class T>
using HeapPtr = std::unique_ptr<T, HeapDelete>;

template <class T, class... Arguments>
HeapPtr<T> heapNew(Arguments&&... arguments) {
  static_assert(alignof(T) <= UINT8_MAX);
  constexpr size_t SLACK = alignof(T) > HEAP_ALIGNMENT ? alignof(T) : 0;
  auto* place = static_cast<uint8_t*>(memAlloc(sizeof(T) + SLACK));
  if (!place) return nullptr;
  if constexpr (SLACK > 0) {
    const size_t offset = SLACK - reinterpret_cast<uintptr_t>(place) % SLACK;
    place += offset;
    place[-1] = static_cast<uint8_t>(offset);
  }
  return HeapPtr<T>(new (place) T{std::forward<Arguments>(arguments)...});
}

struct GlobalDelete {
  void operator()(void* block) const { gmemFree(block); }
};

// A global block, until release() hands it on.
template <class T>
using GlobalPtr = std::unique_ptr<T, GlobalDelete>;

// Runs an action at the end of the scope, unless it is dismissed first.
template <class Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (armed_) action_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  void dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

}  // namespace zokap
