#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {

// What the engine's loaders and parsers answer: the value, or an error naming what is wrong
// (a message, or a record that carries one). Nothing is thrown to leave a parser; the caller
// logs the error where the system states a log line.
template <typename T, typename E = std::string>
class Result {
public:
    // Success.
    Result(T value) : _value(std::move(value)) {}  // NOLINT(google-explicit-constructor): `return value;`
    static Result failure(E error) {
        Result result;
        result._error = std::move(error);
        return result;
    }

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return *_value; }
    T& value() & { return *_value; }
    T&& value() && { return std::move(*_value); }
    const T& operator*() const& { return *_value; }
    T& operator*() & { return *_value; }
    const T* operator->() const { return &*_value; }
    T* operator->() { return &*_value; }

    // Empty (default-made) on success.
    const E& error() const { return _error; }

private:
    Result() = default;

    std::optional<T> _value;
    E _error{};
};

}  // namespace engine
