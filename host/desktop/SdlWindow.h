#pragma once

#include <functional>
#include <memory>

namespace engine {
class GLView;
}

namespace desktop {

// Shows the view's frame in an SDL2 window enlarged by the frame zoom factor and turns mouse
// presses, drags and releases into touches in design coordinates; keys go to a handler.
class SdlWindow {
public:
    // Null (with a message on stderr) when no display can be opened.
    static std::unique_ptr<SdlWindow> open(engine::GLView* view);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Called for every key pressed: the key's character (lower case; 0 for other keys) and
    // whether Shift was held.
    using KeyHandler = std::function<void(char key, bool shift)>;
    void setKeyHandler(KeyHandler handler);

    // Handles pending input; answers false once the window was closed.
    bool pollEvents();
    // Shows the last drawn frame.
    void present();

private:
    SdlWindow() = default;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace desktop
