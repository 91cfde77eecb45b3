#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testsupport {

// Frames of exactly 1/24 s: replaces the director's clock for the whole test binary.
constexpr float kFrame = 1.0f / 24.0f;

// Steps `count` frames of the director's main loop (posted functions, scene switch, scheduler,
// drawing, render-texture saves, autorelease drain).
void stepFrames(int count);

// Steps frames until condition() is true or `timeoutSeconds` of real time have passed.
// Answers whether the condition became true. Use it to wait for the network.
bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0);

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
    Impl* _impl;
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
