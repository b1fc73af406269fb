// SPDX-License-Identifier: MIT
// The one way a failure travels: an operation that can fail gives an
// Expected, which holds either its value or its failure, and its caller
// passes the failure on with TRY or looks at it. Nothing throws. A host
// operation gives a Result: its value, or the code of its failure.
//
// A failure type E has a value that is no failure, E{}, told by
// isFailure(E) (found by argument-dependent lookup): an Expected of no
// value is then its failure alone, as small as E, so that passing on
// success costs a register test.
#pragma once

#include <cassert>
#include <type_traits>

#include "platform/codes.h"

namespace platform {

// Code{} (0) is no code of the table.
constexpr bool isFailure(Code code) { return code != Code{}; }

template <class T, class E>
class [[nodiscard]] Expected {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_copyable_v<E>);

 public:
  constexpr Expected(T value) : value_(value) {}
  constexpr Expected(E failure) : failure_(failure), failed_(true) { assert(isFailure(failure)); }

  constexpr bool ok() const { return !failed_; }
  constexpr const T& value() const {
    assert(ok());
    return value_;
  }
  constexpr const E& failure() const {
    assert(!ok());
    return failure_;
  }

 private:
  // Both, not a union: the compiler then keeps an Expected in registers.
  T value_{};
  E failure_{};
  bool failed_ = false;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
  static_assert(std::is_trivially_copyable_v<E>);

 public:
  constexpr Expected() = default;
  constexpr Expected(E failure) : failure_(failure) { assert(isFailure(failure)); }

  constexpr bool ok() const { return !isFailure(failure_); }
  constexpr void value() const { assert(ok()); }
  constexpr const E& failure() const {
    assert(!ok());
    return failure_;
  }

 private:
  E failure_{};
};

template <class T = void>
using Result = Expected<T, Code>;

}  // namespace platform

// The value of an Expected; a failure returns from the function at once,
// as its failure (which the function's own Expected must take as it is).
#define TRY(...)                                   \
  __extension__({                                  \
    auto tried_ = (__VA_ARGS__);                   \
    if (!tried_.ok()) [[unlikely]]                 \
      return tried_.failure();                     \
    tried_.value();                                \
  })
