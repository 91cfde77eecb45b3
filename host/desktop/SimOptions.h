#pragma once

#include <string>
#include <vector>

// The simulator's own command line (the settings flags are taken before, by MKSettings).
struct SimOptions {
    bool help = false;
    bool headless = false;
    bool engineDemo = false;
    int frames = -1;  // -1: until the window closes (windowed), 1 headless
    std::string save;
    int width = 720, height = 1280;
    float zoom = 0.7f;
    std::string script;         // a tour to run
    std::string pictureFolder;  // where the tour's pictures go ("out" by default)
    std::string logFile;        // where the module's log goes during a tour (stderr by default)
    std::string resources;      // the packaged resources' folder (the build's content by default)
    std::string renderer;       // "cairo" or "gles" (empty: MOREKA_RENDERER, else cairo)

    // Reads `args`; false with `error` for an unknown argument or a bad value.
    bool parse(const std::vector<std::string>& args, std::string& error);

    // The usage text (flags, keys, settings).
    static std::string usage();
};
