#pragma once

#include <string>
#include <vector>

// The simulator's own command line (the settings flags are taken before, by MKSettings). Each
// flag is one row of the table in SimOptions.cpp: its name, its value's name, its help line and
// what it sets; parse() and usage() both read the table.
struct SimOptions {
    bool help = false;
    bool headless = false;
    bool window = false;  // a window or nothing: no falling back to headless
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

    // Reads `args` ("--flag value" or "--flag=value"; a flag given twice: the last counts);
    // false with `error` (one line) for an unknown argument, a missing or bad value, or flags
    // that exclude each other. Fields of flags not given keep their values.
    bool parse(const std::vector<std::string>& args, std::string& error);

    // The usage text (flags, keys, settings).
    static std::string usage();
};
