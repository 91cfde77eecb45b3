/*
 * Reads ints and floats from text by walking a pointer over it, and turns floats into ints without
 * overflow. Both readers skip white space, take the sign themselves and then read digits.
 * Unreadable text gives 0 rather than an error, so a caller cannot tell it from a written zero.
 */
#include "src/animation/DecimalText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace DecimalText {

namespace {

// The start of the number: after leading white space.
const char* skipSpaces(const char* p, const char* end) {
    while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

}  // namespace

int toInt(const std::string& text) {
    const char* p = skipSpaces(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long long value = 0;
    for (; p != end && std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        // Digits stop being added once the value exceeds INT_MAX + 1, so the long long cannot
        // overflow however long the text is. "3000000000" reaches 3000000000 with its last digit
        // and is cut to INT_MAX below.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float toFloat(const std::string& text) {
    const char* end = text.data() + text.size();
    const char* p = skipSpaces(text.data(), end);
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Only digits or a point may follow: from_chars would also take "inf" and "nan".
    if (p == end || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) return 0;
    float value = 0;
    // from_chars takes no leading plus sign, hence the sign read above; in "--5" the second minus
    // fails the check and the result is 0.
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

int truncateToInt(float value) {
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(static_cast<double>(value));
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

}  // namespace DecimalText
