// A call back into a worker: a function and the worker's own state, which stays out of the codec.
#pragma once

#include <type_traits>

#include "runtime/status.h"

namespace zokap {

template <typename... Args>
class Callback {
 public:
  Callback() = default;

  // Calls a member of the target, by default its function call operator. The target is not copied, so it must outlive
  // the callback.
  template <auto MEMBER = nullptr, typename Target>
  static Callback to(Target& target) {
    Callback callback;
    callback.userData_ = &target;
    callback.function_ = [](void* userData, Args... args) -> Status {
      Target& called = *static_cast<Target*>(userData);
      if constexpr (std::is_null_pointer_v<decltype(MEMBER)>) {
        return called(args...);
      } else {
        return (called.*MEMBER)(args...);
      }
    };
    return callback;
  }

  explicit operator bool() const { return function_ != nullptr; }
  Status operator()(Args... args) const { return function_(userData_, args...); }

 private:
  Status (*function_)(void*, Args...) = nullptr;
  void* userData_ = nullptr;
};

}  // namespace zokap
