#pragma once

#include <string>

namespace testsupport {

// Writes a mono 16-bit PCM WAV file of a 440 Hz tone lasting `milliseconds`, a real sound for
// the audio engine to play; false when the file cannot be written.
bool writeWav(const std::string& path, int milliseconds);

}  // namespace testsupport
