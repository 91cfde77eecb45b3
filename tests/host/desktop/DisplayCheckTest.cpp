/*
 * Checks how the desktop host decides whether it has a display to draw on. Two tests pass variable
 * values and driver names straight to the deciding functions, so they don't depend on the machine.
 * The last one goes through the real process environment, because the full check takes no such
 * values, and compares the reason it gives. A scoped helper sets the variables there and puts the
 * earlier ones back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/desktop/DisplayCheck.h"

namespace {

TEST(DisplayCheckTest, aDisplayIsNamedByEitherVariableWhenNotEmpty) {
    struct Case {
        const char* display;
        const char* wayland;
        bool named;
    };
    // Null stands for an unset variable and "" for one set to nothing; both count as no display,
    // so {"", "wayland-0"} is named by its second value alone.
    const Case cases[] = {
        {nullptr, nullptr, false},    {"", "", false},         {":0", nullptr, true},
        {nullptr, "wayland-0", true}, {"", "wayland-0", true}, {":1", "", true},
    };
    for (const Case& c : cases) {
        // A std::string can't be built from a null pointer, so null gets a word of its own in the
        // trace.
        SCOPED_TRACE(std::string(c.display ? c.display : "(unset)") + " / " + (c.wayland ? c.wayland : "(unset)"));
        EXPECT_EQ(DisplayCheck::namedByEnvironment(c.display, c.wayland), c.named);
    }
}

TEST(DisplayCheckTest, offScreenDriversShowNothing) {
    struct Case {
        const char* driver;
        bool offscreen;
    };
    const Case cases[] = {
        {"offscreen", true}, {"dummy", true},    {"evdev", true},   {"", true},
        {"x11", false},      {"wayland", false}, {"kmsdrm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        EXPECT_EQ(DisplayCheck::offscreenDriver(c.driver), c.offscreen);
    }
}

// Sets (or unsets, with null) an environment variable for the test's life.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : _name(name) {
        // The old value is copied before the variable changes, since the pointer from getenv may
        // not stay valid after setenv.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentVariable() {
        if (_old) {
            setenv(_name.c_str(), _old->c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }

private:
    std::string _name;
    // Empty optional means the variable was unset before, which differs from set to ""; the
    // destructor unsets it in the first case and restores "" in the second.
    std::optional<std::string> _old;
};

TEST(DisplayCheckTest, noDisplayIsSaidInOneLine) {
    struct Case {
        const char* display;
        const char* driver;
        std::string why;
    };
    const Case cases[] = {
        {nullptr, nullptr, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"", nullptr, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        // A display named, but SDL told to draw off screen.
        {":97", "offscreen", "no display (SDL fell back to the offscreen video driver)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // These three live for one pass of the loop, so each case starts from the original
        // environment. WAYLAND_DISPLAY is unset every time, or a desktop session running the test
        // would count as a display.
        EnvironmentVariable display("DISPLAY", c.display);
        EnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
        EnvironmentVariable driver("SDL_VIDEODRIVER", c.driver);
        std::string why;
        EXPECT_FALSE(DisplayCheck::available(why));
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
