#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Application;

// The engine's start-up glue when the host is a Java VM (the Java class
// com.moreka.engine.EngineHost, whose natives, JvmEngineNatives.cpp, drive the process's host).
// It owns the application object from the start to its own end. The Java thread that starts the
// engine becomes its engine thread: every later call must come from it, and calls from any other
// thread are refused with a log line. Frames are stepped by the host, each exactly one frame
// interval long, so engine time passes only as the host steps it.
class JvmEngineHost {
public:
    // Makes the application object at the start; the program's start-up registers it.
    using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

    // The host the Java glue drives: made on first use, never destroyed (the VM may still call
    // in while the process ends).
    static JvmEngineHost& process();

    JvmEngineHost() = default;
    // The application goes with its host; the director's clock is no longer this host's.
    ~JvmEngineHost();
    JvmEngineHost(const JvmEngineHost&) = delete;
    JvmEngineHost& operator=(const JvmEngineHost&) = delete;

    // Who makes the application object (the library's load hook says it); replaces the last.
    void setApplicationFactory(ApplicationFactory factory);

    // Brings the engine up: the writable path and the packaged-resource root (the first search
    // path) when given, a headless view of `width` x `height` when both are positive and the
    // director has none (otherwise the application makes its own), the stepping clock, then a new
    // application object with `arguments` (settings flags): its context attributes before the
    // view is made, then its launch hook. The engine counts as started only once the launch
    // succeeded: after a failed launch its application is dropped and start may be called again.
    // A "--renderer=cairo|gles" argument is the glue's own: it chooses the frames' renderer (over
    // MOREKA_RENDERER) and is not handed to the application.
    // False when already started, when no application is registered, or when the launch failed.
    bool start(int width, int height, const std::string& writablePath, const std::string& resourcePath,
               const std::vector<std::string>& arguments);
    bool started() const { return _started; }
    // Whether the calling thread is the engine thread of a started engine. Any thread.
    bool isEngineThread() const;
    // True on the engine thread once started; otherwise logs `what` as refused.
    bool onEngineThread(const char* what) const;

    // Runs `count` frames (at most kMaxStep per call); answers how many ran. While the frame loop
    // is stopped a frame does nothing and moves no time.
    int stepFrames(int count);
    static constexpr int kMaxStep = 100000;
    // Delivers what other threads posted to the engine thread without moving engine time.
    void runPendingWork();
    // One touch phase (0 began, 1 moved, 2 ended, 3 cancelled) at a design point.
    bool touch(int phase, float x, float y);
    // The application's background and foreground hooks.
    void pause();
    void resume();
    void setDrawingEnabled(bool enabled);
    // GLES frames are drawn in the GL context current on the engine thread (as a GL view's
    // renderer has when it is asked to draw); false when that context cannot draw or the engine
    // thread is not the caller. Adopts once: later calls change nothing until contextLost.
    bool drawWithHostContext();
    // The host's context is gone (a GL view's new surface): everything in it is dropped, and the
    // next drawWithHostContext adopts the context current then.
    void contextLost();
    unsigned long long totalFrames() const;

private:
    ApplicationFactory _factory;
    std::unique_ptr<Application> _app;
    // Written by start() before _started turns true, read only once it has.
    std::thread::id _engineThread;
    std::atomic<bool> _started{false};
    bool _hostContextAdopted = false;
    // Frames stepped; the director's clock reads them times the frame interval.
    double _engineTime = 0;
};

}  // namespace engine
