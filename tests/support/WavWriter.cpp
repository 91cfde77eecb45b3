/*
 * Writes a playable sound file in one pass: the sizes follow from the duration, so the header goes
 * out before the samples.
 */
#include "tests/support/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace testsupport {

namespace {

// Lowest byte first, whatever the host's byte order: 22050 (0x5622) in 4 bytes is 22 56 00 00.
void putLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

bool writeWav(const std::string& path, int milliseconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // Each sample takes 2 bytes: 1000 ms is 22050 samples, so 44100 bytes of data and 44136 here.
    putLittleEndian(out, 36 + samples * 2, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, 1, 2);  // mono
    putLittleEndian(out, rate, 4);
    putLittleEndian(out, rate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.write("data", 4);
    putLittleEndian(out, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        auto value = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
        putLittleEndian(out, static_cast<uint16_t>(value), 2);
    }
    return static_cast<bool>(out);
}

}  // namespace testsupport
