#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// One MD5 computation (RFC 1321). Taking a digest leaves the running state as it was, so more
// input may follow and a later digest covers everything fed so far.
class MD5 {
public:
    MD5();
    MD5(const void* input, size_t length);
    explicit MD5(const std::string& text);
    // Reads the stream to its end and closes it (see update(std::ifstream&)).
    explicit MD5(std::ifstream& in);

    void reset();
    void update(const unsigned char* input, size_t length);
    void update(const void* input, size_t length);
    void update(const std::string& text);
    // Does nothing when the stream is not open; else feeds it in 1024-byte chunks to its end,
    // then closes it.
    void update(std::ifstream& in);

    // The 16 digest bytes, valid until the next update/reset of this object.
    const unsigned char* digest();
    // The digest as 32 lower-case hexadecimal characters.
    std::string toString();

    static std::string bytesToHexString(const unsigned char* bytes, size_t length);
    // The digest text of the file at `path`, read in constant memory; "" when it cannot be opened.
    static std::string fileMd5(const char* path);

    static const unsigned char PADDING[64];
    static const char HEX[16];

private:
    void final();
    void transform(const unsigned char block[64]);
    static void encode(const uint32_t* input, unsigned char* output, size_t length);
    static void decode(const unsigned char* input, uint32_t* output, size_t length);

    uint32_t _state[4];
    uint32_t _count[2];
    unsigned char _buffer[64];
    unsigned char _digest[16];
    bool _finished;
};
