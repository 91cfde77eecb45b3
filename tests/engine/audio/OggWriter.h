#pragma once

#include <string>

// Writes a mono Ogg Vorbis file of a 440 Hz tone lasting `milliseconds`; false when encoding or
// writing failed.
bool writeOggTone(const std::string& path, int milliseconds);
