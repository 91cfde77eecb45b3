#include "src/avatar/DecimalText.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace decimaltext {

namespace {

// Index of the first character after leading spaces and a sign; `negative` tells the sign.
size_t skipSpacesAndSign(const std::string& text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int toInt(const std::string& text) {
    bool negative = false;
    size_t i = skipSpacesAndSign(text, negative);
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float toFloat(const std::string& text) {
    bool negative = false;
    size_t i = skipSpacesAndSign(text, negative);
    // from_chars takes no sign of its own here, and only digits or a point may start a number.
    if (i >= text.size() || !(isDigit(text[i]) || text[i] == '.')) return 0;
    float value = 0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

}  // namespace decimaltext
