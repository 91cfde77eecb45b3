#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Ref;

// Timers and per-frame updates on the engine thread, plus the thread-safe queue of functions
// posted from other threads. Owned by the Director.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffe;

    Scheduler();
    ~Scheduler();

    // Calls callback every `interval` seconds (0 = every frame) for `target`, under `key`.
    // Re-scheduling an existing target/key only changes its interval.
    void schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Per-frame update callback for a target (called before timers' targets of higher priority).
    void scheduleUpdate(void* target, int priority, std::function<void(float)> update);
    void unscheduleUpdate(void* target);

    // Advances updates, timers and then the tickers by dt. Engine thread only.
    void update(float dt);

    // Thread-safe: runs `function` on the engine thread at the start of the next frame, in order.
    void performFunctionInEngineThread(std::function<void()> function);
    // Runs the posted functions now (the director calls it first in every frame).
    void runFunctionsPosted();
    // Whether functions are posted and not yet run. Any thread.
    bool hasFunctionsPosted() const;

    // A service advanced after the timers in every update, in the order added (the director
    // registers its action manager this way). One ticker per owner; adding again replaces it.
    void addTicker(void* owner, Callback tick);
    void removeTicker(void* owner);
    // Whether the target's timers and update are paused.
    bool isTargetPaused(void* target) const;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float s) { _timeScale = s; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    float _timeScale = 1.0f;
};

// The frame loop's scheduler, where services below the frame loop (the HTTP client) post their
// results for the engine thread. Created on first use and never destroyed; defined by the frame
// loop's layer (engine/app), as sceneHost() is, so that no service includes that layer.
Scheduler& engineScheduler();

}  // namespace engine
