/*
 * Result holds either a value of T or an Error in one variant, and ok() tells which. value(), *,
 * -> and error() go through std::get, so reaching the absent side throws std::bad_variant_access.
 * Status is the Result of an operation with no value, and success() builds its good case.
 */
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "base/error.h"

namespace hf {

// The value of an operation that can fail, or the error that stopped it.
template <typename T>
class [[nodiscard]] Result {
public:
    // These constructors are implicit, so a function can simply return a T or an Error.
    Result(T value) : m_v(std::move(value)) {}
    Result(Error error) : m_v(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_v); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(m_v); }
    const T& value() const { return std::get<T>(m_v); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<Error>(m_v); }

private:
    std::variant<T, Error> m_v;
};

struct Ok {};
using Status = Result<Ok>;

inline Status success() { return Ok{}; }

}  // namespace hf
