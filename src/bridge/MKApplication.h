#pragma once

#include <memory>

#include "engine/app/Application.h"

namespace engine {
class Scene;
}

// The module's application object: the engine's start-up glue makes it (through the factory the
// library's load hook registers), owns it and calls its hooks on the engine thread.
class MKApplication : public engine::Application {
public:
    static constexpr float kDesignWidth = 720, kDesignHeight = 1280;
    static constexpr float kFrameZoom = 0.7f;
    static constexpr double kFrameInterval = 1.0 / 24;
    static const char* const kViewTitle;
    static const char* const kBoneData;

    // Red, green, blue and alpha 8 bits, depth 24, stencil 8.
    void initGLContextAttrs() override;
    // The settings flags of the launch, the view and design resolution, 24 frames per second,
    // the writable path last on the search paths, the idle main scene, the end-of-start hook,
    // the bone data. False only when the main scene cannot be built.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop; nothing else is paused, saved or torn down.
    void applicationDidEnterBackground() override;
    // Starts the frame loop again.
    void applicationWillEnterForeground() override;

    // A new application object, for the engine's host glue (the library's load hook registers
    // it).
    static std::unique_ptr<engine::Application> create();

protected:
    // The first scene: the idle main scene. Null, a scene that cannot be built, fails the
    // start-up before anything runs.
    virtual engine::Scene* createFirstScene();

private:
    // The launch's settings flags into MKSettings; the settings' writable path to the engine.
    void applySettings();
    // The bootstrap's per-package results reach the host's callback helper; the zone's way back
    // and its leave note reach the idle scene and the host interface.
    static void connectCallbacks();
};
