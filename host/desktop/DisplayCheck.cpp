/*
 * Decides in two steps whether a window could appear: the environment must name a display, and
 * SDL's video start must then pick a driver that is not off-screen. The video subsystem is started
 * only for the test and shut down again.
 */
#include "host/desktop/DisplayCheck.h"

#include <SDL.h>

#include <cstdlib>

bool DisplayCheck::namedByEnvironment(const char* display, const char* wayland) {
    return (display && *display) || (wayland && *wayland);
}

bool DisplayCheck::offscreenDriver(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev" || driver.empty();
}

bool DisplayCheck::available(std::string& why) {
    if (!namedByEnvironment(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display (") + SDL_GetError() + ")";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Copied before the subsystem quits, as SDL owns the string. A null driver becomes an empty
    // name, which offscreenDriver() counts as off-screen.
    const std::string name = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (offscreenDriver(name)) {
        why = "no display (SDL fell back to the " + (name.empty() ? std::string("unknown") : name) + " video driver)";
        return false;
    }
    return true;
}
