#pragma once

#include <string>
#include <vector>

namespace engine {

class Scene;

// The engine's start-up glue when the host is a Java VM (the Java class
// com.moreka.engine.EngineHost, whose natives forward here). The Java thread that starts the
// engine becomes its engine thread: every later call must come from it, and calls from any other
// thread are refused with a log line. Frames are stepped by the host, each exactly one frame
// interval long, so engine time passes only as the host steps it.
class JvmEngineHost {
public:
    // Brings the engine up once: the writable path and the packaged-resource root (the first
    // search path) when given, a headless view of `width` x `height` when both are positive
    // (otherwise the application makes its own), the stepping clock, then the application object
    // with `arguments` (settings flags): its context attributes before the view is made, then
    // its launch hook. False when already started, when no
    // application is registered, or when the launch failed.
    static bool start(int width, int height, const std::string& writablePath, const std::string& resourcePath,
                      const std::vector<std::string>& arguments);
    static bool started();
    // Whether the calling thread is the engine thread (false before the start).
    static bool isEngineThread();

    // Runs `count` frames (at most kMaxStep per call); answers how many ran. While the frame loop
    // is stopped a frame does nothing and moves no time.
    static int stepFrames(int count);
    static constexpr int kMaxStep = 100000;
    // Delivers what other threads posted to the engine thread without moving engine time.
    static void runPendingWork();
    // One touch phase (0 began, 1 moved, 2 ended, 3 cancelled) at a design point.
    static bool touch(int phase, float x, float y);
    // The application's background and foreground hooks.
    static void pause();
    static void resume();
    static void setDrawingEnabled(bool enabled);
    static unsigned long long totalFrames();

    // The class name of the running scene's first child (the module layer the scene was built
    // around), "" for a scene without children, "(none)" while no scene runs.
    static std::string runningLayerName();
    // Nodes named `name` anywhere in the running scene's tree.
    static int countNodesNamed(const std::string& name);
    // Whether the running scene is visible (false while none runs).
    static bool runningSceneVisible();

    // The captured log, one "priority<TAB>tag<TAB>text" per line, oldest first; and its reset.
    static std::vector<std::string> logLines();
    static void clearLog();

private:
    // True on the engine thread once started; otherwise logs `what` as refused.
    static bool onEngineThread(const char* what);
};

}  // namespace engine
