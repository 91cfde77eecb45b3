/*
 * Checks the MD5 class against known digests and against the system's md5sum command. The helpers
 * write patterned files and read back what md5sum says of them, so the expected values for long
 * inputs come from an independent program. The same bytes go in as strings, raw pointers, pieces,
 * streams and files, and each way must give the same digest. The tests also fix that asking for a
 * digest does not end the computation.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "src/net/MD5.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the command and keeps what stands before the first space, since md5sum prints the digest
// and then the path. The answer is empty if the pipe can't be opened or nothing is printed. The
// quotes keep a path with spaces in one piece.
std::string md5sumOf(const std::string& path) {
    std::string command = "md5sum '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[256] = {0};
    std::string out = fgets(line, sizeof line, pipe) ? std::string(line) : std::string();
    pclose(pipe);
    return out.substr(0, out.find(' '));
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives the bytes 3, 10, 17 and so on, wrapping at 256. As 7 is odd, all 256 values occur before
// the sequence repeats; a zero byte first comes at index 219, so longer inputs also show that
// nothing stops at a zero.
std::string pattern(size_t length) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return s;
}

}  // namespace

TEST(MD5Test, ReproducesTheReferenceSuite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MD5(std::string(c.input)).toString(), c.digest) << "input \"" << c.input << "\"";
        // The same bytes through the constructor that takes a pointer and a length.
        MD5 untyped(c.input, std::string(c.input).size());
        EXPECT_EQ(untyped.toString(), c.digest) << "input \"" << c.input << "\"";
    }
}

// Lengths around the 56-byte padding limit and the 64-byte block, fed whole and in pieces,
// checked against the system's md5sum of the same bytes.
TEST(MD5Test, BlockBoundariesMatchMd5sum) {
    testsupport::TempDir dir;
    // MD5 adds one marker byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte block exactly,
    // while 56 spills into a second one. 119 and 120 are the same edge one block later.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1023u, 1024u, 1025u, 5000u}) {
        std::string data = pattern(length);
        std::string path = dir.path() + "block.bin";
        writeFile(path, data);
        std::string expected = md5sumOf(path);
        // Stops here if md5sum gave nothing, rather than comparing against an empty string.
        ASSERT_EQ(expected.size(), 32u);

        EXPECT_EQ(MD5(data).toString(), expected) << "length " << length;
        // Pieces of 64 always meet block edges, 63 and 100 drift across them, and 1 and 3 fill a
        // block slowly. substr shortens the last piece to what is left.
        for (size_t piece : {1u, 3u, 63u, 64u, 100u}) {
            MD5 md5;
            for (size_t at = 0; at < length; at += piece) md5.update(data.substr(at, piece));
            EXPECT_EQ(md5.toString(), expected) << "length " << length << " in pieces of " << piece;
        }
        EXPECT_EQ(MD5::fileMd5(path.c_str()), expected) << "length " << length;
    }
}

// digest() has to pad and finish without touching the running state; otherwise the second call, or
// the "c" added later, would give a different result.
TEST(MD5Test, DigestKeepsTheRunningState) {
    MD5 md5(std::string("ab"));
    std::vector<unsigned char> first(md5.digest(), md5.digest() + 16);
    std::vector<unsigned char> second(md5.digest(), md5.digest() + 16);
    EXPECT_EQ(first, second);
    EXPECT_EQ(md5.toString(), "187ef4436122d1cc2f40dc2b92f0eba0");

    md5.update(std::string("c"));
    EXPECT_EQ(md5.toString(), "900150983cd24fb0d6963f7d28e17f72");

    // Across a block boundary: 60 bytes, a digest, then 20 more.
    std::string digits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    // 60 bytes are past the 56-byte limit, so this digest needs an extra padding block. The 60
    // must still be waiting afterwards: the next 20 bytes complete that block with 4 and leave 16
    // over.
    MD5 split(digits.substr(0, 60));
    EXPECT_EQ(split.toString(), MD5(digits.substr(0, 60)).toString());
    split.update(digits.substr(60));
    EXPECT_EQ(split.toString(), "57edf4a22be3c955ac49da2e2107b67a");

    split.reset();
    EXPECT_EQ(split.toString(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5Test, HexRenderingIsLowerCaseHighNibbleFirst) {
    // 0x0f must keep its leading zero and 0xa0 shows the order of the digits.
    const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
    EXPECT_EQ(MD5::bytesToHexString(bytes, sizeof bytes), "000fa0ff5c");
    EXPECT_EQ(MD5::bytesToHexString(bytes, 0), "");
}

TEST(MD5Test, StreamsAreReadToTheEndAndClosed) {
    testsupport::TempDir dir;
    std::string path = dir.path() + "stream.bin";
    writeFile(path, pattern(3000));

    std::ifstream in(path, std::ios::binary);
    MD5 md5(in);
    // The constructor closes the caller's stream once it has read it.
    EXPECT_FALSE(in.is_open());
    EXPECT_EQ(md5.toString(), MD5(pattern(3000)).toString());

    // Updating from a stream that was never opened adds nothing, so the digest of "abc" stands.
    std::ifstream closed;
    MD5 untouched(std::string("abc"));
    untouched.update(closed);
    EXPECT_EQ(untouched.toString(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, FileDigest) {
    testsupport::TempDir dir;
    EXPECT_EQ(MD5::fileMd5((dir.path() + "missing.zip").c_str()), "");
    // Asks only that a directory gives the same answer twice, not what that answer is.
    EXPECT_EQ(MD5::fileMd5(dir.path().c_str()), MD5::fileMd5(dir.path().c_str()));

    // 100 MiB of varied blocks, written once.
    std::string path = dir.path() + "big.bin";
    {
        // The inner scope closes the file, so all bytes are on disk before either side reads it.
        std::ofstream out(path, std::ios::binary);
        std::string block = pattern(1 << 20);
        for (int i = 0; i < 100; ++i) {
            // Gives each of the 100 blocks a different first byte, so a block skipped, repeated or
            // read out of order changes the digest.
            block[0] = static_cast<char>(i);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    EXPECT_EQ(MD5::fileMd5(path.c_str()), md5sumOf(path));
}
