#include "src/net/MKBase64.h"

#include <cstdint>
#include <cstring>
#include <new>

// The standard base64 alphabet and "=" padding: replies stay readable with everyday tools while
// debugging the server, and the same text decodes with any base64 decoder.
const char MKBase64::ALPHABET[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char MKBase64::PAD = '=';

namespace {

// Character to its 6-bit value already shifted into place for each of the four positions of a
// group; anything outside the alphabet (padding included) is 0.
struct DecodeTables {
    uint32_t at[4][256];
};

const DecodeTables& decodeTables() {
    static const DecodeTables tables = [] {
        DecodeTables t{};
        for (uint32_t i = 0; i < 64; ++i) {
            auto c = static_cast<unsigned char>(MKBase64::ALPHABET[i]);
            t.at[0][c] = i << 18;
            t.at[1][c] = i << 12;
            t.at[2][c] = i << 6;
            t.at[3][c] = i;
        }
        return t;
    }();
    return tables;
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
        // Two spare bytes: the loop stores whole 64-bit words.
        out.resize(3 * (n / 4) + 2);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    const DecodeTables& t = decodeTables();
    const auto* __restrict in = reinterpret_cast<const unsigned char*>(text.data());
    auto* __restrict o = reinterpret_cast<unsigned char*>(&out[0]);
    size_t groups = n / 4;
    // Two groups (8 characters, 6 bytes) per step, stored as one big-endian word.
    for (; groups >= 2; groups -= 2, in += 8, o += 6) {
        uint64_t a = t.at[0][in[0]] | t.at[1][in[1]] | t.at[2][in[2]] | t.at[3][in[3]];
        uint64_t b = t.at[0][in[4]] | t.at[1][in[5]] | t.at[2][in[6]] | t.at[3][in[7]];
        uint64_t word = __builtin_bswap64((a << 40) | (b << 16));
        std::memcpy(o, &word, sizeof word);
    }
    if (groups == 1) {
        uint32_t v = t.at[0][in[0]] | t.at[1][in[1]] | t.at[2][in[2]] | t.at[3][in[3]];
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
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
