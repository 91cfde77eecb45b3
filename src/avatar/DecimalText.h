#pragma once

#include <string>

// Decimal texts of the avatar's files (skin.xml positions, frame events, skin maps), read
// leniently: leading spaces, a sign and the digits that follow count; anything unparsable
// reads as 0. No locale, no hexadecimal, no "inf" or "nan".
namespace decimaltext {

// Saturates at the int range.
int toInt(const std::string& text);
// A finite float; digits with an optional fraction and exponent.
float toFloat(const std::string& text);

}  // namespace decimaltext
