#pragma once

#include <string>

namespace content {

// Short sound effects as 16-bit mono PCM WAV at 22050 Hz, synthesised from the file name's
// recipe (a chime, a boing, a whoosh, a thud, a music loop, a cheer).
class SoundMaker {
public:
    static std::string wav(const std::string& file);
};

}  // namespace content
