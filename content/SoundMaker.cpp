/*
 * Builds a sound effect as a WAV in memory. A word in the file name picks a recipe, which appends
 * samples of roughly -1 to 1 to one list; a 44-byte header and the samples as 16-bit numbers then
 * form the result. The noise generator starts afresh for each sound, so a name gives the same
 * bytes on each call.
 */
#include "content/SoundMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content {

namespace {

constexpr int kRate = 22050;

// WAV numbers are little-endian, so the low byte goes first whatever the machine's own order.
void put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 255));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, uint32_t v) {
    put16(out, uint16_t(v & 0xffff));
    put16(out, uint16_t(v >> 16));
}

// A fixed noise source, so every run writes the same samples.
struct Noise {
    uint32_t state = 22222;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 24) * 2 - 1;
    }
};

// The first matching word wins, and a name with none of them gets the last recipe.
std::vector<double> synth(const std::string& file) {
    std::vector<double> s;
    Noise noise;
    auto tone = [&](double seconds, auto sample) {
        const int n = int(seconds * kRate);
        for (int i = 0; i < n; ++i) s.push_back(sample(double(i) / kRate, double(i) / n));
    };
    if (file.find("hello") != std::string::npos) {
        for (double f : {660.0, 880.0})
            tone(0.18, [&](double t, double u) { return 0.5 * std::sin(2 * M_PI * f * t) * (1 - u); });
    } else if (file.find("jump") != std::string::npos) {
        // The rising frequency is multiplied by t, so the pitch heard climbs twice as fast as the
        // formula suggests: from 220 to 1220 Hz, not 720.
        tone(0.35, [&](double t, double u) { return 0.5 * std::sin(2 * M_PI * (220 + 500 * u) * t) * (1 - u); });
    } else if (file.find("spin") != std::string::npos) {
        tone(0.5, [&](double, double u) { return 0.4 * noise.next() * std::sin(M_PI * u); });
    } else if (file.find("fall") != std::string::npos) {
        tone(0.4, [&](double t, double u) {
            return (0.6 * std::sin(2 * M_PI * (120 - 60 * u) * t) + 0.2 * noise.next()) * std::exp(-6 * u);
        });
    } else if (file.find("music") != std::string::npos) {
        // Two bars of a little tune; loops cleanly because every note ends at zero.
        const double notes[] = {523.3, 659.3, 784.0, 659.3, 587.3, 698.5, 880.0, 698.5};
        for (double f : notes)
            tone(0.25, [&](double t, double u) { return 0.35 * std::sin(2 * M_PI * f * t) * std::sin(M_PI * u); });
    } else {
        tone(0.6, [&](double t, double u) {
            return (0.3 * noise.next() + 0.3 * std::sin(2 * M_PI * 440 * t)) * std::sin(M_PI * u);
        });
    }
    return s;
}

}  // namespace

std::string SoundMaker::wav(const std::string& file) {
    const std::vector<double> samples = synth(file);
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out the first 8 of the 44 header bytes. The tune has 8 notes of
    // int(0.25 * 22050) = 5512 samples, so 88192 data bytes and 88228 here.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (double v : samples) {
        const double clamped = std::max(-1.0, std::min(1.0, v));
        // 32000 stays inside the 16-bit limit of 32767; 0.5 becomes 16000.
        put16(out, uint16_t(int16_t(std::lround(clamped * 32000))));
    }
    return out;
}

}  // namespace content
