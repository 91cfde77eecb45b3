#pragma once

#include <string>

// Whether a window can be shown: a display named by the environment and an SDL video driver
// that draws on it (not an off-screen one).
class DisplayCheck {
public:
    // False with `why` (one line) when there is no display to show a window on.
    static bool available(std::string& why);
    // The environment part alone: DISPLAY or WAYLAND_DISPLAY set and not empty.
    static bool namedByEnvironment(const char* display, const char* wayland);
    // Whether an SDL video driver of this name draws nowhere visible.
    static bool offscreenDriver(const std::string& driver);
};
