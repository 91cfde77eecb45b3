/*
 * Computes MD5 digests of data that may arrive in pieces of any size. update() collects bytes in a
 * 64-byte buffer, and transform() mixes each full block into the four state words. digest() has
 * final() pad the message and write the result, then keeps that result until more input or a
 * reset. final() feeds its padding through update() as well, so it saves the running state first
 * and puts it back afterwards. fileMd5() drives a local object over a file descriptor and turns
 * failures into an empty string.
 */
#include "src/net/MD5.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

// The bytes after 0x80 are zero by initialization. final() takes between 1 and 64 bytes from here,
// so the array must keep its full length.
const unsigned char MD5::PADDING[64] = {0x80};
// Indexed by a 4-bit value. There is no terminating zero, so it must not be used as a C string.
const char MD5::HEX[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

namespace {

constexpr size_t kChunk = 1024;

// n must lie between 1 and 31, because a shift by 32 is undefined; the rounds pass 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The four rounds' steps, arranged so that only the last operations wait for b, the word just
// computed: the message word and constant go in first, and G is split into two disjoint
// halves that can be added (d & b and ~d & c never share a bit).
#define MD5_F(a, b, c, d, x, s, ac)       \
    a += (x) + static_cast<uint32_t>(ac); \
    a += ((c ^ d) & b) ^ d;               \
    a = rotl(a, s) + b;
// Takes the bit of b where d has a 1 and the bit of c where d has a 0.
#define MD5_G(a, b, c, d, x, s, ac)                  \
    a += (x) + static_cast<uint32_t>(ac) + (~d & c); \
    a += d & b;                                      \
    a = rotl(a, s) + b;
#define MD5_H(a, b, c, d, x, s, ac)       \
    a += (x) + static_cast<uint32_t>(ac); \
    a += b ^ c ^ d;                       \
    a = rotl(a, s) + b;
#define MD5_I(a, b, c, d, x, s, ac)       \
    a += (x) + static_cast<uint32_t>(ac); \
    a += c ^ (b | ~d);                    \
    a = rotl(a, s) + b;

// Little-endian words of a block, whatever the host's byte order and the block's alignment.
inline uint32_t wordAt(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t w;
    // memcpy reads from any alignment, where dereferencing a cast pointer would be undefined.
    std::memcpy(&w, p, sizeof w);
    return w;
#else
    // Bytes 01 02 03 04 give 0x04030201, the same word the little-endian branch loads.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

// Files are read in blocks of this size straight into the buffer the digest reads from.
constexpr size_t kFileBlock = 256 * 1024;

}  // namespace

MD5::MD5() { reset(); }

// A null input is fine with length 0, since update() returns before touching the pointer.
MD5::MD5(const void* input, size_t length) {
    reset();
    update(input, length);
}

MD5::MD5(const std::string& text) {
    reset();
    update(text);
}

MD5::MD5(std::ifstream& in) {
    reset();
    update(in);
}

void MD5::reset() {
    _finished = false;
    _count[0] = _count[1] = 0;
    // The initial state set by RFC 1321; other values would give digests no other MD5
    // implementation matches.
    _state[0] = 0x67452301;
    _state[1] = 0xefcdab89;
    _state[2] = 0x98badcfe;
    _state[3] = 0x10325476;
    std::memset(_buffer, 0, sizeof _buffer);
    std::memset(_digest, 0, sizeof _digest);
}

void MD5::update(const unsigned char* input, size_t length) {
    // Cleared even for empty input: the next digest() then recomputes and arrives at the same
    // bytes.
    _finished = false;
    if (length == 0) return;
    // Bytes already waiting in the buffer, taken from the bit count. After 70 bytes the count is
    // 560, 560 >> 3 is 70, and 70 & 63 is 6.
    size_t index = (_count[0] >> 3) & 0x3f;
    // The bit count is 64 bits wide, kept as two words; lengths beyond 2^61 bytes wrap as in RFC 1321.
    uint64_t bits = (static_cast<uint64_t>(_count[1]) << 32 | _count[0]) + (static_cast<uint64_t>(length) << 3);
    _count[0] = static_cast<uint32_t>(bits);
    _count[1] = static_cast<uint32_t>(bits >> 32);

    size_t partLen = 64 - index;
    size_t i = 0;
    // With 60 bytes waiting and 100 arriving, 4 complete the buffered block, the next 64 are
    // transformed straight from the input, and the last 32 go to the buffer's start.
    if (length >= partLen) {
        std::memcpy(&_buffer[index], input, partLen);
        transform(_buffer);
        for (i = partLen; i + 63 < length; i += 64) transform(&input[i]);
        index = 0;
    }
    // Keeps the tail for the next call. When the block was not completed, i is still 0 and the
    // whole input is appended at index.
    std::memcpy(&_buffer[index], &input[i], length - i);
}

void MD5::update(const void* input, size_t length) { update(static_cast<const unsigned char*>(input), length); }

void MD5::update(const std::string& text) { update(text.data(), text.size()); }

void MD5::update(std::ifstream& in) {
    if (!in.is_open()) return;
    char chunk[kChunk];
    while (!in.eof()) {
        in.read(chunk, kChunk);
        // The last read usually comes up short and sets the fail bit, yet its bytes count. A
        // 1500-byte file gives 1024 and then 476, so the chunk is fed before the stream is tested.
        std::streamsize got = in.gcount();
        if (got > 0) update(chunk, static_cast<size_t>(got));
        // Also ends the loop on an error that does not set the end-of-file bit, which would
        // otherwise repeat forever.
        if (!in) break;
    }
    in.close();
}

// The pointer leads into this object, so it must not outlive it. Repeated calls without new input
// return the stored bytes without recomputing.
const unsigned char* MD5::digest() {
    if (!_finished) {
        _finished = true;
        final();
    }
    return _digest;
}

std::string MD5::toString() { return bytesToHexString(digest(), 16); }

// The high half of a byte comes first, so 0xa5 becomes "a5".
std::string MD5::bytesToHexString(const unsigned char* bytes, size_t length) {
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(HEX[bytes[i] >> 4]);
        out.push_back(HEX[bytes[i] & 0x0f]);
    }
    return out;
}

std::string MD5::fileMd5(const char* path) {
    if (!path) return std::string();
    // O_CLOEXEC keeps the descriptor from being inherited by a program started through exec.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    // One buffer that stays in the second-level cache: the kernel copies into it and the
    // digest reads whole blocks from it, with no copy in between.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kFileBlock]);
    MD5 md5;
    // A failed allocation skips the loop but still passes through the close below, then yields "".
    bool ok = buffer != nullptr;
    while (ok) {
        // A short read needs no special care, as update() accepts any length. An interrupted call
        // read nothing and is simply repeated.
        const ssize_t got = ::read(fd, buffer.get(), kFileBlock);
        if (got > 0) {
            md5.update(buffer.get(), size_t(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;  // a read error (or a folder): no digest rather than a wrong one
        }
    }
    ::close(fd);
    // An empty file still gets a digest, that of zero bytes; "" stands for failure.
    return ok ? md5.toString() : std::string();
}

void MD5::final() {
    uint32_t savedState[4];
    uint32_t savedCount[2];
    // The padding below changes state, count and buffer, so all three are saved to let input
    // continue after a digest.
    std::memcpy(savedState, _state, sizeof savedState);
    std::memcpy(savedCount, _count, sizeof savedCount);
    unsigned char savedBuffer[64];
    std::memcpy(savedBuffer, _buffer, sizeof savedBuffer);

    unsigned char bits[8];
    // Must come before the padding, because update() would add the padding's own bits to the
    // count.
    encode(_count, bits, 8);
    size_t index = (_count[0] >> 3) & 0x3f;
    // Pads until 8 bytes are left in a block: 3 waiting bytes take 53, while 60 take 60 and spill
    // into a second block. At 56 a full 64 are added, since the 0x80 byte is mandatory.
    size_t padLen = (index < 56) ? (56 - index) : (120 - index);
    update(PADDING, padLen);
    // These 8 bytes complete the block, so its transform has run before the state is read.
    update(bits, 8);
    encode(_state, _digest, 16);

    // Padding went through update(), which cleared the flag; the digest is current again.
    std::memcpy(_state, savedState, sizeof savedState);
    std::memcpy(_count, savedCount, sizeof savedCount);
    std::memcpy(_buffer, savedBuffer, sizeof savedBuffer);
    _finished = true;
}

// Writes words low byte first: 0x67452301 becomes 01 23 45 67. The length counts bytes and must be
// a multiple of 4.
void MD5::encode(const uint32_t* input, unsigned char* output, size_t length) {
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

// The inverse of encode(), with the length again in bytes and a multiple of 4.
void MD5::decode(const unsigned char* input, uint32_t* output, size_t length) {
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[i] = static_cast<uint32_t>(input[j]) | (static_cast<uint32_t>(input[j + 1]) << 8) |
                    (static_cast<uint32_t>(input[j + 2]) << 16) | (static_cast<uint32_t>(input[j + 3]) << 24);
    }
}

void MD5::transform(const unsigned char block[64]) {
    // The rounds work on copies because the old state is added to their result at the end, modulo
    // 2^32.
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = wordAt(block + 4 * i);

    // A step changes its first argument, and the names rotate so that four steps update all four
    // words. The rounds visit the message words in different orders: in sequence, then in strides
    // of 5, 3 and 7 modulo 16.
    MD5_F(a, b, c, d, x[0], 7, 0xd76aa478)
    MD5_F(d, a, b, c, x[1], 12, 0xe8c7b756)
    MD5_F(c, d, a, b, x[2], 17, 0x242070db)
    MD5_F(b, c, d, a, x[3], 22, 0xc1bdceee)
    MD5_F(a, b, c, d, x[4], 7, 0xf57c0faf)
    MD5_F(d, a, b, c, x[5], 12, 0x4787c62a)
    MD5_F(c, d, a, b, x[6], 17, 0xa8304613)
    MD5_F(b, c, d, a, x[7], 22, 0xfd469501)
    MD5_F(a, b, c, d, x[8], 7, 0x698098d8)
    MD5_F(d, a, b, c, x[9], 12, 0x8b44f7af)
    MD5_F(c, d, a, b, x[10], 17, 0xffff5bb1)
    MD5_F(b, c, d, a, x[11], 22, 0x895cd7be)
    MD5_F(a, b, c, d, x[12], 7, 0x6b901122)
    MD5_F(d, a, b, c, x[13], 12, 0xfd987193)
    MD5_F(c, d, a, b, x[14], 17, 0xa679438e)
    MD5_F(b, c, d, a, x[15], 22, 0x49b40821)

    MD5_G(a, b, c, d, x[1], 5, 0xf61e2562)
    MD5_G(d, a, b, c, x[6], 9, 0xc040b340)
    MD5_G(c, d, a, b, x[11], 14, 0x265e5a51)
    MD5_G(b, c, d, a, x[0], 20, 0xe9b6c7aa)
    MD5_G(a, b, c, d, x[5], 5, 0xd62f105d)
    MD5_G(d, a, b, c, x[10], 9, 0x02441453)
    MD5_G(c, d, a, b, x[15], 14, 0xd8a1e681)
    MD5_G(b, c, d, a, x[4], 20, 0xe7d3fbc8)
    MD5_G(a, b, c, d, x[9], 5, 0x21e1cde6)
    MD5_G(d, a, b, c, x[14], 9, 0xc33707d6)
    MD5_G(c, d, a, b, x[3], 14, 0xf4d50d87)
    MD5_G(b, c, d, a, x[8], 20, 0x455a14ed)
    MD5_G(a, b, c, d, x[13], 5, 0xa9e3e905)
    MD5_G(d, a, b, c, x[2], 9, 0xfcefa3f8)
    MD5_G(c, d, a, b, x[7], 14, 0x676f02d9)
    MD5_G(b, c, d, a, x[12], 20, 0x8d2a4c8a)

    MD5_H(a, b, c, d, x[5], 4, 0xfffa3942)
    MD5_H(d, a, b, c, x[8], 11, 0x8771f681)
    MD5_H(c, d, a, b, x[11], 16, 0x6d9d6122)
    MD5_H(b, c, d, a, x[14], 23, 0xfde5380c)
    MD5_H(a, b, c, d, x[1], 4, 0xa4beea44)
    MD5_H(d, a, b, c, x[4], 11, 0x4bdecfa9)
    MD5_H(c, d, a, b, x[7], 16, 0xf6bb4b60)
    MD5_H(b, c, d, a, x[10], 23, 0xbebfbc70)
    MD5_H(a, b, c, d, x[13], 4, 0x289b7ec6)
    MD5_H(d, a, b, c, x[0], 11, 0xeaa127fa)
    MD5_H(c, d, a, b, x[3], 16, 0xd4ef3085)
    MD5_H(b, c, d, a, x[6], 23, 0x04881d05)
    MD5_H(a, b, c, d, x[9], 4, 0xd9d4d039)
    MD5_H(d, a, b, c, x[12], 11, 0xe6db99e5)
    MD5_H(c, d, a, b, x[15], 16, 0x1fa27cf8)
    MD5_H(b, c, d, a, x[2], 23, 0xc4ac5665)

    MD5_I(a, b, c, d, x[0], 6, 0xf4292244)
    MD5_I(d, a, b, c, x[7], 10, 0x432aff97)
    MD5_I(c, d, a, b, x[14], 15, 0xab9423a7)
    MD5_I(b, c, d, a, x[5], 21, 0xfc93a039)
    MD5_I(a, b, c, d, x[12], 6, 0x655b59c3)
    MD5_I(d, a, b, c, x[3], 10, 0x8f0ccc92)
    MD5_I(c, d, a, b, x[10], 15, 0xffeff47d)
    MD5_I(b, c, d, a, x[1], 21, 0x85845dd1)
    MD5_I(a, b, c, d, x[8], 6, 0x6fa87e4f)
    MD5_I(d, a, b, c, x[15], 10, 0xfe2ce6e0)
    MD5_I(c, d, a, b, x[6], 15, 0xa3014314)
    MD5_I(b, c, d, a, x[13], 21, 0x4e0811a1)
    MD5_I(a, b, c, d, x[4], 6, 0xf7537e82)
    MD5_I(d, a, b, c, x[11], 10, 0xbd3af235)
    MD5_I(c, d, a, b, x[2], 15, 0x2ad7d2bb)
    MD5_I(b, c, d, a, x[9], 21, 0xeb86d391)

    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}
