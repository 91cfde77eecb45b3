#pragma once

#include <memory>
#include <string>

namespace engine {

// Sound effects by handle on SDL2_mixer, one engine per process. When no audio device can be
// opened (headless machines, CI) it opens SDL's silent "dummy" driver instead, which consumes
// sound at the real rate, so what plays, pauses and ends is the same with or without speakers.
// All members are for the engine thread.
class AudioEngine {
public:
    using Handle = unsigned int;
    static constexpr Handle kInvalidHandle = 0;
    static constexpr int kChannels = 32;

    enum class State { Stopped, Playing, Paused };

    // Opens the device on first use.
    static AudioEngine* getInstance();
    // Stops every effect, frees the loaded sounds and closes the device. A later getInstance()
    // opens it again.
    static void destroyInstance();

    // Starts `file` (WAV or OGG, found through the search paths) and answers its handle, or
    // kInvalidHandle after logging a line when the file is missing or unreadable, the device is
    // not open or every channel is busy. `volume` is clamped to 0..1, `pan` to -1 (left) .. 1
    // (right). The mixer cannot change pitch: a pitch other than 1 plays at the normal pitch.
    Handle play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    Handle play2d(const std::string& file, bool loop, float volume, float pitch, float pan);

    // Act on that effect only; a handle that has ended (or never was) is ignored.
    void stop(Handle handle);
    void pause(Handle handle);
    void resume(Handle handle);
    void stopAll();
    void pauseAll();
    void resumeAll();

    // Stopped for handles that ended, were stopped, or never existed.
    State getState(Handle handle) const;
    // The volume the effect plays at (0..1), or 0 when it is not playing or paused.
    float getVolume(Handle handle) const;
    // Number of effects playing or paused.
    int getActiveCount() const;

    // Loads `file` into the cache without playing it; false (with a log line) when it cannot.
    bool preload(const std::string& file);
    // Whether a device (real or silent) is open, and which SDL driver it runs on.
    bool isReady() const;
    const std::string& getDriverName() const;

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    AudioEngine();
    ~AudioEngine();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
