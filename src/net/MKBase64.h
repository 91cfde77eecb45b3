#pragma once

#include <cstddef>
#include <string>

#include "src/common/IDSSingleton.h"

// The text codec of the API server's reply bodies. ALPHABET and PAD are the one definition of
// the encoding; the reference server links this same class, so the two always agree.
class MKBase64 : public IDSSingleton<MKBase64> {
public:
    // The 64 characters for the 6-bit values 0..63, and the padding character (not in ALPHABET).
    static const char ALPHABET[65];
    static const char PAD;

    // Groups of three bytes become four characters; a short last group is padded. No line breaks.
    std::string encode(const std::string& bytes);
    // Four characters back to three bytes. Characters outside the alphabet count as 0, a tail
    // shorter than four characters is ignored, and the result ends at its first zero byte.
    // Accepts any text; malformed input gives wrong bytes, never an error.
    std::string decode(const std::string& text) { return decode(text.data(), text.size()); }
    std::string decode(const char* text, size_t n);
    // `text` replaced by what decode(text) answers, in its own buffer: a reply of megabytes is
    // never held twice.
    void decodeInPlace(std::string& text);
    // `value` halved `count` times with unsigned division.
    int foo(int value, int count);
};
