#include "src/net/MKBase64.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

// The standard base64 alphabet and "=" padding: replies stay readable with everyday tools while
// debugging the server, and the same text decodes with any base64 decoder.
const char MKBase64::ALPHABET[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char MKBase64::PAD = '=';

namespace {

// Character to 6-bit value; anything outside the alphabet (padding included) is 0.
const std::array<uint8_t, 256>& reverseTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(MKBase64::ALPHABET[i])] = static_cast<uint8_t>(i);
        return t;
    }();
    return table;
}

}  // namespace

std::string MKBase64::encode(const std::string& bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    std::string out;
    try {
        out.resize((n + 2) / 3 * 4);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    char* o = &out[0];
    size_t i = 0;
    for (; i + 2 < n; i += 3) {
        uint32_t v = (static_cast<uint32_t>(in[i]) << 16) | (static_cast<uint32_t>(in[i + 1]) << 8) | in[i + 2];
        *o++ = ALPHABET[v >> 18];
        *o++ = ALPHABET[(v >> 12) & 63];
        *o++ = ALPHABET[(v >> 6) & 63];
        *o++ = ALPHABET[v & 63];
    }
    if (n - i == 1) {
        *o++ = ALPHABET[in[i] >> 2];
        *o++ = ALPHABET[(in[i] << 4) & 63];
        *o++ = PAD;
        *o++ = PAD;
    } else if (n - i == 2) {
        *o++ = ALPHABET[in[i] >> 2];
        *o++ = ALPHABET[((in[i] << 4) | (in[i + 1] >> 4)) & 63];
        *o++ = ALPHABET[(in[i + 1] << 2) & 63];
        *o++ = PAD;
    }
    return out;
}

std::string MKBase64::decode(const std::string& text) {
    const size_t n = text.size();
    if (n < 4) return std::string();
    size_t length = 3 * (n / 4);
    if (text[n - 2] == PAD) {
        length -= 2;
    } else if (text[n - 1] == PAD) {
        length -= 1;
    }
    std::string out;
    try {
        out.resize(3 * (n / 4));
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    const auto& rev = reverseTable();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* o = reinterpret_cast<unsigned char*>(&out[0]);
    for (size_t i = 0; i + 3 < n; i += 4) {
        uint32_t v = (static_cast<uint32_t>(rev[in[i]]) << 18) | (static_cast<uint32_t>(rev[in[i + 1]]) << 12) |
                     (static_cast<uint32_t>(rev[in[i + 2]]) << 6) | rev[in[i + 3]];
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    out.resize(length);
    // The body is handed on as text: it ends at the first zero byte.
    size_t zero = out.find('\0');
    if (zero != std::string::npos) out.resize(zero);
    return out;
}

int MKBase64::foo(int value, int count) {
    auto v = static_cast<unsigned int>(value);
    for (int i = 0; i < count; ++i) v /= 2;
    return static_cast<int>(v);
}
