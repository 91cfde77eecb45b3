#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

#include "src/net/MKBase64.h"

namespace {
MKBase64* codec() { return IDSSingleton<MKBase64>::GetInstance(); }

// The decode rules spelled out one character at a time.
std::string slowDecode(const std::string& text) {
    // Works in three steps whose order matters: decode all whole groups, drop the bytes the
    // padding stands for, then cut at the first zero byte.
    const size_t n = text.size();
    if (n < 4) return "";
    auto value = [](char c) -> uint32_t {
        // strchr would find the terminator when asked for a zero character and give position 64,
        // so zero is turned away first. Whatever is not in the alphabet, the pad included, counts
        // as 0.
        const char* at = c ? std::strchr(MKBase64::ALPHABET, c) : nullptr;
        return at ? uint32_t(at - MKBase64::ALPHABET) : 0;
    };
    std::string out;
    // Only whole groups of four are read; one to three characters left at the end are ignored.
    for (size_t i = 0; i + 4 <= n; i += 4) {
        // Four 6-bit values make 24 bits. "Zm9v" is 25, 38, 61, 47, which gives 0x666f6f, or
        // "foo".
        const uint32_t v =
            value(text[i]) << 18 | value(text[i + 1]) << 12 | value(text[i + 2]) << 6 | value(text[i + 3]);
        out += char(v >> 16);
        out += char(v >> 8);
        out += char(v);
    }
    // Looks at the last two characters of the whole text, and a pad in the last place but one
    // settles it whatever follows. At least one group was decoded, so there are always 3 bytes to
    // shorten.
    if (text[n - 2] == MKBase64::PAD)
        out.resize(out.size() - 2);
    else if (text[n - 1] == MKBase64::PAD)
        out.resize(out.size() - 1);
    // With no zero byte, find returns npos and the whole string is kept.
    return out.substr(0, out.find('\0'));
}
}  // namespace

TEST(MKBase64Test, AlphabetIsSixtyFourDistinctPrintablesWithoutThePad) {
    std::set<char> seen;
    for (int i = 0; i < 64; ++i) {
        char c = MKBase64::ALPHABET[i];
        // Between space and 127, both excluded, so no blanks or control characters.
        EXPECT_TRUE(c > ' ' && c < 127) << "position " << i;
        seen.insert(c);
    }
    // A repeated character would leave the set smaller than 64.
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(seen.count(MKBase64::PAD), 0u);
    EXPECT_TRUE(MKBase64::PAD > ' ' && MKBase64::PAD < 127);
}

// Our alphabet is the common one, so the published vectors hold for it.
TEST(MKBase64Test, EncodesTheCommonVectors) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(codec()->encode(c.bytes), c.text) << "bytes \"" << c.bytes << "\"";
        EXPECT_EQ(codec()->decode(c.text), c.bytes) << "text \"" << c.text << "\"";
    }
    // Bytes above 0x7f must be taken as unsigned: 0xfffe80 splits into 63, 63, 58 and 0.
    EXPECT_EQ(codec()->encode(std::string("\xff\xfe\x80", 3)), "//6A");
}

TEST(MKBase64Test, RoundTripsShortTextsAndBothPaddings) {
    // One byte gives two pads, two bytes give one, three give none. The high bytes would show a
    // sign extension mistake.
    for (const char* text : {"", "x", "xy", "xyz", "wxyz", "\xff", "\x01\xff", "\x80\x7f\x01", "\xfe\xfd\xfc\xfb"}) {
        std::string encoded = codec()->encode(text);
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(codec()->decode(encoded), text) << "encoded " << encoded;
    }
}

TEST(MKBase64Test, RoundTripsRandomTextsWithoutZeroBytes) {
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(20240607);
    // Starts at 1 because decoding would end the text at a zero byte.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (int round = 0; round < 300; ++round) {
        std::string text(static_cast<size_t>(length(random)), '\0');
        for (char& c : text) c = static_cast<char>(byte(random));
        std::string encoded = codec()->encode(text);
        // Each started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
        ASSERT_EQ(encoded.size(), (text.size() + 2) / 3 * 4);
        // No line breaks are inserted, even in the longest text of 400 characters.
        ASSERT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
        ASSERT_EQ(codec()->decode(encoded), text) << "round " << round << " length " << text.size();
    }
}

// Long texts (past the decoder's internal blocks) with stray characters, pads and zero
// groups anywhere decode exactly as the rules say.
TEST(MKBase64Test, DecodesLongTextsWithStrayCharactersByTheRules) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyByte(0, 255), letter(0, 63), length(0, 40000), stray(0, 2000);
    for (int round = 0; round < 60; ++round) {
        std::string text(static_cast<size_t>(length(random)), 'A');
        for (char& c : text) c = MKBase64::ALPHABET[letter(random)];
        // Rounds 0-19 stay clean, then more and more characters outside the alphabet.
        const int strays = round < 20 ? 0 : (round - 19) * (stray(random) % 8 + 1);
        for (int i = 0; i < strays && !text.empty(); ++i)
            text[size_t(stray(random) * 20 % int(text.size()))] = static_cast<char>(anyByte(random));
        if (round % 5 == 4 && text.size() > 24000) text.replace(24000, 4, "AAAA");  // a zero byte late on
        const std::string expected = slowDecode(text);
        ASSERT_EQ(codec()->decode(text), expected) << "round " << round << " length " << text.size();
        // Decoding over the text itself gives the same bytes.
        std::string inPlace = text;
        codec()->decodeInPlace(inPlace);
        ASSERT_EQ(inPlace, expected) << "in place, round " << round << " length " << text.size();
    }
}

TEST(MKBase64Test, DecodeLengthRules) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"Zm9", ""},                // shorter than one group
        {"Zm9vYmFyZ", "foobar"},    // trailing one character ignored
        {"Zm9vYmFyZg", "foobar"},   // trailing two
        {"Zm9vYmFyZm9", "foobar"},  // trailing three
        {"QUJD", "ABC"},
        {"Q!JD", std::string("\x40\x02\x43", 3)},  // a character outside the alphabet counts as 0
        {"YQBi", "a"},                             // "a\0b": the text ends at the zero byte
        {"AAAA", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codec()->decode(c.text), c.bytes) << "text \"" << c.text << "\"";
        std::string inPlace = c.text;
        codec()->decodeInPlace(inPlace);
        EXPECT_EQ(inPlace, c.bytes) << "in place, text \"" << c.text << "\"";
    }
}

TEST(MKBase64Test, FooHalvesUnsigned) {
    struct Case {
        int value, count, result;
    };
    // Each count is one halving, so 200 three times gives 25. Negative values shift as unsigned:
    // -1 becomes 0x7fffffff and -2 shifted by 31 gives 1, where a signed shift would keep the
    // sign.
    const Case cases[] = {{200, 3, 25}, {255, 2, 63}, {7, 0, 7}, {1, 1, 0}, {-1, 1, 0x7fffffff}, {-2, 31, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(codec()->foo(c.value, c.count), c.result) << c.value << " >> " << c.count;
    }
}
