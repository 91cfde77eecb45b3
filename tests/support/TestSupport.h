#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testsupport {

// Frames of exactly 1/24 s: replaces the director's clock for the whole test binary.
constexpr float kFrame = 1.0f / 24.0f;

// The headless view of the test binaries: the 720x1280 design area in a frame a tenth the size.
constexpr float kDesignWidth = 720, kDesignHeight = 1280;
constexpr float kTestFrameWidth = 72, kTestFrameHeight = 128;

// Engine time of the stepping clock: frames stepped so far times kFrame.
double engineTime();
// Gives the director the stepping clock (done by the tests' main; again after setClock calls).
void installSteppingClock();
// Headless view, frame interval and stepping clock (done by the tests' main; benchmarks ask for
// the full 720x1280 frame).
void setUpHeadlessEngine(float frameWidth = kTestFrameWidth, float frameHeight = kTestFrameHeight);
// Ends the running scene, stops all actions, drains the pool, gives the director back the
// system's wall clock (done after every test).
void resetEngine();

// Steps `count` frames of the director's main loop (posted functions, scene switch, scheduler,
// drawing, render-texture saves, autorelease drain). The one way engine time passes in tests.
void stepFrames(int count);

// Waits until condition() is true or `timeoutSeconds` of real time have passed, and answers
// whether it became true. Each round delivers what other threads handed the engine thread (HTTP
// replies, download reports, the resource store's batched commits: functions posted to the
// scheduler), runs the after-draw work already waiting (render-texture saves) and drains the
// autorelease pool, then judges the condition; once true, what was posted until then is
// delivered too before it answers (a condition that reads a worker count is true as soon as the
// worker has posted, before its report ran). It moves no engine time: no scheduler step, no
// action, no scene switch, no frame counted (Director::runPendingWork). A condition that needs
// time to pass (an action, a timer, a scene switch) never comes true here: step frames for it.
// To wait for everything the module started, use waitUntilQuiet (ModuleQuiet.h).
// Between polls it sleeps 1 ms, leaving the CPU to the server and workers; with `yieldOnly` it
// only yields, so a benchmark's round trip is not charged a sleep.
bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0, bool yieldOnly = false);

// Captures every log line (engine and platform logs) while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<engine::LogLine> lines() const;
    std::vector<std::string> texts() const;
    bool contains(const std::string& substring) const;
    size_t count(const std::string& substring) const;
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A fresh temporary folder, removed with its contents at destruction. path() ends in "/".
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

}  // namespace testsupport
