#pragma once

#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace engine {

// Numbers from outside input become integers only through these: a cast of a double that is not
// finite or does not fit the target type is undefined behaviour, so the value is checked first.
// A caller treats an empty result as the field being absent.
enum class Fraction {
    Truncate,  // 12.9 -> 12, -12.9 -> -12
    Refuse     // 12.9 -> empty
};

template <typename Int>
std::optional<Int> toInteger(double value, Fraction fraction = Fraction::Truncate) {
    static_assert(std::is_integral<Int>::value, "an integer type");
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    if (fraction == Fraction::Refuse && whole != value) return std::nullopt;
    // Both bounds are exact in a double: the minimum is 0 or a negative power of two, and the
    // bound above is the power of two just past the maximum.
    const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    const double pastMax = 2.0 * static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1);
    if (whole < lowest || whole >= pastMax) return std::nullopt;
    return static_cast<Int>(whole);
}

template <typename Int>
std::optional<Int> toInteger(int64_t value) {
    if (value < static_cast<int64_t>(std::numeric_limits<Int>::min())) return std::nullopt;
    if (value > 0 && static_cast<uint64_t>(value) > static_cast<uint64_t>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(value);
}

// A JSON number as an integer of type Int; empty when `value` is not a number or does not fit.
template <typename Int>
std::optional<Int> jsonInteger(const rapidjson::Value& value, Fraction fraction = Fraction::Truncate) {
    if (value.IsInt64()) return toInteger<Int>(value.GetInt64());
    if (value.IsUint64()) {
        const uint64_t u = value.GetUint64();
        if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return std::nullopt;
        return static_cast<Int>(u);
    }
    if (value.IsNumber()) return toInteger<Int>(value.GetDouble(), fraction);
    return std::nullopt;
}

}  // namespace engine
