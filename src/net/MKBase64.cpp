#include "src/net/MKBase64.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// The standard base64 alphabet and "=" padding: replies stay readable with everyday tools while
// debugging the server, and the same text decodes with any base64 decoder.
const char MKBase64::ALPHABET[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char MKBase64::PAD = '=';

namespace {

// Character to its 6-bit value already shifted into place, for each of the four positions of a
// group, so that OR-ing the four gives the group's three bytes in memory order (little-endian
// word); anything outside the alphabet (padding included) is 0.
struct DecodeTables {
    uint32_t at[4][256];
};

const DecodeTables& decodeTables() {
    static const DecodeTables tables = [] {
        DecodeTables t{};
        for (uint32_t i = 0; i < 64; ++i) {
            auto c = static_cast<unsigned char>(MKBase64::ALPHABET[i]);
            t.at[0][c] = i << 2;
            t.at[1][c] = (i >> 4) | ((i & 0x0f) << 12);
            t.at[2][c] = ((i >> 2) << 8) | ((i & 0x03) << 22);
            t.at[3][c] = i << 16;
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

namespace {

// Groups decoded per step into a buffer that stays in the first-level cache; the result is
// appended from there, so its memory is written once and never cleared first.
constexpr size_t kChunkGroups = 2048;

#if defined(__x86_64__) || defined(__i386__)
// Sixteen characters at a time with byte shuffles (SSSE3): each character's class comes from
// two nibble tables, a block holding anything outside the alphabet (padding included) is left
// to the table loop, so the output is the same byte for byte. Answers the groups decoded.
__attribute__((target("ssse3"))) size_t decodeBlocksSsse3(const unsigned char* in, size_t groups, unsigned char* o) {
    const __m128i lutLo =
        _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i lutHi =
        _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i lutRoll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i slash = _mm_set1_epi8(0x2f);
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t done = 0;
    // Each store writes 16 bytes of which 12 count: the caller leaves 4 spare bytes.
    for (; done + 4 <= groups; done += 4, in += 16, o += 12) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i hi = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
        const __m128i lo = _mm_and_si128(text, nibble);
        const __m128i invalid = _mm_and_si128(_mm_shuffle_epi8(lutLo, lo), _mm_shuffle_epi8(lutHi, hi));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(invalid, _mm_setzero_si128())) != 0xffff) break;
        const __m128i roll = _mm_shuffle_epi8(lutRoll, _mm_add_epi8(_mm_cmpeq_epi8(text, slash), hi));
        const __m128i values = _mm_add_epi8(text, roll);
        const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i words = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(words, pack));
    }
    return done;
}

bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void decodeTableGroups(const DecodeTables& t, const unsigned char* __restrict in, size_t groups,
                       unsigned char* __restrict o);

// Decodes `groups` groups of four characters into `o` (3 bytes each, plus 4 spare bytes that
// may be overwritten).
void decodeGroups(const DecodeTables& t, const unsigned char* __restrict in, size_t groups,
                  unsigned char* __restrict o) {
#if defined(__x86_64__) || defined(__i386__)
    // The alphabet is the standard one the shuffle tables encode.
    while (hasSsse3() && groups >= 4) {
        const size_t fast = decodeBlocksSsse3(in, groups, o);
        in += 4 * fast;
        o += 3 * fast;
        groups -= fast;
        if (groups < 4) break;
        // A block with a character outside the alphabet: four groups through the tables.
        decodeTableGroups(t, in, 4, o);
        in += 16;
        o += 12;
        groups -= 4;
    }
#endif
    decodeTableGroups(t, in, groups, o);
}

// The portable loop: table lookups per character.
void decodeTableGroups(const DecodeTables& t, const unsigned char* __restrict in, size_t groups,
                       unsigned char* __restrict o) {
    // Four groups (16 characters, 12 bytes) per step: the characters are read as two words
    // (fewer loads than one per character) and the bytes go out as two 8-byte stores of 6.
    for (; groups >= 4; groups -= 4, in += 16, o += 12) {
        uint64_t w0, w1;
        std::memcpy(&w0, in, sizeof w0);
        std::memcpy(&w1, in + 8, sizeof w1);
        const uint64_t a =
            t.at[0][w0 & 0xff] | t.at[1][(w0 >> 8) & 0xff] | t.at[2][(w0 >> 16) & 0xff] | t.at[3][(w0 >> 24) & 0xff];
        const uint64_t b =
            t.at[0][(w0 >> 32) & 0xff] | t.at[1][(w0 >> 40) & 0xff] | t.at[2][(w0 >> 48) & 0xff] | t.at[3][w0 >> 56];
        const uint64_t c =
            t.at[0][w1 & 0xff] | t.at[1][(w1 >> 8) & 0xff] | t.at[2][(w1 >> 16) & 0xff] | t.at[3][(w1 >> 24) & 0xff];
        const uint64_t d =
            t.at[0][(w1 >> 32) & 0xff] | t.at[1][(w1 >> 40) & 0xff] | t.at[2][(w1 >> 48) & 0xff] | t.at[3][w1 >> 56];
        const uint64_t first = a | (b << 24), second = c | (d << 24);
        std::memcpy(o, &first, sizeof first);
        std::memcpy(o + 6, &second, sizeof second);
    }
    for (; groups > 0; --groups, in += 4, o += 3) {
        const uint32_t v = t.at[0][in[0]] | t.at[1][in[1]] | t.at[2][in[2]] | t.at[3][in[3]];
        std::memcpy(o, &v, sizeof v);
    }
}

// The length `n` characters decode to, their padding taken off; 0 for fewer than four.
size_t decodedLength(const char* text, size_t n) {
    if (n < 4) return 0;
    size_t length = 3 * (n / 4);
    if (text[n - 2] == MKBase64::PAD) {
        length -= 2;
    } else if (text[n - 1] == MKBase64::PAD) {
        length -= 1;
    }
    return length;
}

// Decodes up to `length` bytes of `n` characters, handing them to `emit` a piece at a time; the
// pieces end at the first zero byte. Answers the bytes emitted. Output never runs ahead of the
// input read (three bytes for four characters), so `emit` may write over the text itself.
template <class Emit>
size_t decodeInto(const char* text, size_t n, size_t length, Emit emit) {
    const DecodeTables& t = decodeTables();
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    unsigned char chunk[kChunkGroups * 3 + 16];
    size_t written = 0;
    for (size_t groups = n / 4; groups > 0 && written < length;) {
        const size_t now = groups < kChunkGroups ? groups : kChunkGroups;
        decodeGroups(t, in, now, chunk);
        in += 4 * now;
        groups -= now;
        const size_t produced = std::min(3 * now, length - written);
        // The body is handed on as text: it ends at the first zero byte.
        const void* zero = std::memchr(chunk, 0, produced);
        const size_t keep = zero ? size_t(static_cast<const unsigned char*>(zero) - chunk) : produced;
        emit(reinterpret_cast<const char*>(chunk), written, keep);
        written += keep;
        if (zero) break;
    }
    return written;
}

}  // namespace

std::string MKBase64::decode(const char* text, size_t n) {
    if (n < 4) return std::string();
    const size_t length = decodedLength(text, n);
    std::string out;
    try {
        out.reserve(length);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    decodeInto(text, n, length, [&out](const char* piece, size_t, size_t size) { out.append(piece, size); });
    return out;
}

void MKBase64::decodeInPlace(std::string& text) {
    const size_t n = text.size();
    const size_t length = decodedLength(text.data(), n);
    char* out = &text[0];
    const size_t written = decodeInto(text.data(), n, length, [out](const char* piece, size_t at, size_t size) {
        std::memcpy(out + at, piece, size);
    });
    text.resize(written);
}

int MKBase64::foo(int value, int count) {
    auto v = static_cast<unsigned int>(value);
    for (int i = 0; i < count; ++i) v /= 2;
    return static_cast<int>(v);
}
