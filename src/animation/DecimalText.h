#pragma once

#include <string>

// Numbers written as decimal text in configurations, action parameters and skin maps, read
// leniently: leading spaces, an optional sign and digits count, the first other character ends
// the number, and a text with no digits reads 0. Values beyond the type's range read as its
// nearest limit (int) or 0 (float), never as undefined behaviour.
namespace DecimalText {

int toInt(const std::string& text);
// Also takes a fraction and an exponent ("1.5", "-.25", "2e3"); never infinite or NaN.
float toFloat(const std::string& text);
// `value` truncated towards zero into an int, clamped to the int range (a float parameter used
// as a count or a loop flag).
int truncateToInt(float value);

}  // namespace DecimalText
