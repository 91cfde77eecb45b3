/*
 * Runs timed and per-frame callbacks on the engine thread and takes over functions posted from
 * other threads. update() scales dt, then walks the per-frame updates by priority, the timers and
 * finally the tickers. While it walks the first two, additions wait in pending lists and removals
 * just set a `removed` flag; sweep() settles both once the outermost update ends. One set of
 * paused targets holds back timers and updates alike. Posted functions sit apart behind a mutex
 * and run in runFunctionsPosted(), not in update().
 */
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

struct Timer {
    void* target = nullptr;
    std::string key;
    Scheduler::Callback callback;
    float interval = 0;
    // Counts the firings after the first: 0 fires once, 2 fires three times.
    unsigned int repeat = Scheduler::REPEAT_FOREVER;
    float delay = 0;
    bool waitingForDelay = false;
    // Double: hundreds of 1/24 s frames must add up to the interval without drifting below it.
    double elapsed = 0;
    unsigned int timesFired = 0;
    bool removed = false;
};

struct UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    std::function<void(float)> update;
    bool removed = false;
};

}  // namespace

struct Scheduler::Impl {
    // Entries are owned through unique_ptr so a callback can be unscheduled (tombstoned) while
    // it runs: its function object stays alive until the sweep at the end of the update.
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<std::unique_ptr<UpdateEntry>> updates;  // sorted by priority, stable
    // Added during an update; merged once the update is over so no walked list changes.
    std::vector<std::unique_ptr<Timer>> pendingTimers;
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates;
    // Keyed by target, so a pause covers its update and all its timers, including ones scheduled
    // later.
    std::unordered_set<void*> paused;
    // A depth rather than a flag: a callback may call update() again, and the inner call must not
    // sweep lists the outer one is still walking.
    int updateDepth = 0;
    std::vector<std::pair<void*, Callback>> tickers;

    // Guards `posted` alone; the other members have no lock and belong to the engine thread.
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;

    // Skips tombstones, so a key unscheduled inside a callback can be scheduled afresh in the same
    // update. The pending list is searched too, or scheduling a key twice during one update would
    // create two timers.
    Timer* findTimer(const std::string& key, void* target) {
        for (auto& t : timers)
            if (!t->removed && t->target == target && t->key == key) return t.get();
        for (auto& t : pendingTimers)
            if (!t->removed && t->target == target && t->key == key) return t.get();
        return nullptr;
    }

    UpdateEntry* findUpdate(void* target) {
        for (auto& u : updates)
            if (!u->removed && u->target == target) return u.get();
        for (auto& u : pendingUpdates)
            if (!u->removed && u->target == target) return u.get();
        return nullptr;
    }

    void insertUpdate(std::unique_ptr<UpdateEntry> entry) {
        // upper_bound lands after equal priorities, so ties run in order of insertion: adding a 0
        // to 0, 0, 5 puts it third.
        auto pos = std::upper_bound(updates.begin(), updates.end(), entry->priority,
                                    [](int p, const std::unique_ptr<UpdateEntry>& u) { return p < u->priority; });
        updates.insert(pos, std::move(entry));
    }

    // Call only at updateDepth 0: it shifts the lists that update() walks by index and destroys
    // function objects that might still be running.
    void sweep() {
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->removed; }),
                     timers.end());
        updates.erase(std::remove_if(updates.begin(), updates.end(), [](const auto& u) { return u->removed; }),
                      updates.end());
        for (auto& t : pendingTimers)
            if (!t->removed) timers.push_back(std::move(t));
        pendingTimers.clear();
        for (auto& u : pendingUpdates)
            if (!u->removed) insertUpdate(std::move(u));
        pendingUpdates.clear();
    }

    // Adds dt and fires as often as the elapsed time covers. With interval 0.5 and delay 1, two
    // steps of 0.6 reach 1.2: the delay's firing passes 1.0 and leaves 0.2 towards the next
    // interval. A long frame catches up: interval 0.1 and dt 0.35 fire three times and leave about
    // 0.05.
    void advance(Timer& t, float dt) {
        t.elapsed += dt;
        if (t.waitingForDelay) {
            if (t.elapsed < t.delay) return;
            t.waitingForDelay = false;
            t.elapsed -= t.delay;
            // The delay's end is itself a firing. An every-frame timer stops here, or the loop
            // below would fire it a second time in this frame.
            if (!fire(t, t.delay) || t.interval <= 0) return;
        }
        while (!t.removed && t.elapsed >= t.interval) {
            // An every-frame timer is handed all the time gathered since its last firing, and the
            // check after fire() limits it to one call per update.
            float passed = t.interval > 0 ? t.interval : float(t.elapsed);
            t.elapsed -= passed;
            if (!fire(t, passed) || t.interval <= 0) break;
        }
    }

    // Runs the callback once; answers whether the timer is still scheduled afterwards.
    bool fire(Timer& t, float passed) {
        ++t.timesFired;
        bool last = t.repeat != Scheduler::REPEAT_FOREVER && t.timesFired > t.repeat;
        // Marked before the call, so during its last firing the callback sees the key as free and
        // can schedule it again.
        if (last) t.removed = true;
        // The entry outlives the call even if the callback unschedules it (tombstone only).
        t.callback(passed);
        return !t.removed;
    }
};

Scheduler::Scheduler() : _impl(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay, bool paused,
                         const std::string& key) {
    if (!callback || key.empty()) return;
    if (Timer* existing = _impl->findTimer(key, target)) {
        // The callback, repeat, delay and paused arguments are dropped here. Elapsed time is kept,
        // so shortening 1 to 0.25 at 0.9 elapsed makes the next update fire at least three times.
        existing->interval = interval;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->waitingForDelay = delay > 0;
    // Pauses the whole target, not just this timer; passing false does not resume a target that is
    // already paused.
    if (paused) _impl->paused.insert(target);
    // A timer added from an update or timer callback joins after the walk, so it starts counting
    // with the next update.
    if (_impl->updateDepth > 0) {
        _impl->pendingTimers.push_back(std::move(timer));
    } else {
        _impl->timers.push_back(std::move(timer));
    }
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = _impl->findTimer(key, target)) t->removed = true;
    if (_impl->updateDepth == 0) _impl->sweep();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& t : _impl->timers)
        if (t->target == target) t->removed = true;
    for (auto& t : _impl->pendingTimers)
        if (t->target == target) t->removed = true;
    unscheduleUpdate(target);
    // Forgets the pause as well, so anything scheduled later under the same pointer starts
    // unpaused. Tickers are not touched.
    _impl->paused.erase(target);
    if (_impl->updateDepth == 0) _impl->sweep();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return _impl->findTimer(key, target) != nullptr;
}

// Works for a target with nothing scheduled yet. Pauses do not nest: one resume undoes any number
// of them. Paused timers gather no time.
void Scheduler::pauseTarget(void* target) { _impl->paused.insert(target); }

void Scheduler::resumeTarget(void* target) { _impl->paused.erase(target); }

bool Scheduler::isTargetPaused(void* target) const { return _impl->paused.count(target) > 0; }

void Scheduler::scheduleUpdate(void* target, int priority, std::function<void(float)> update) {
    if (!update) return;
    if (UpdateEntry* existing = _impl->findUpdate(target)) {
        if (existing->priority == priority) {
            // Same priority: the entry keeps its place in the order and takes the new function.
            existing->update = std::move(update);
            return;
        }
        // A new priority means a new position, so the old entry is tombstoned and a fresh one
        // inserted.
        existing->removed = true;
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->update = std::move(update);
    if (_impl->updateDepth > 0) {
        _impl->pendingUpdates.push_back(std::move(entry));
    } else {
        _impl->sweep();
        _impl->insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : _impl->updates)
        if (u->target == target) u->removed = true;
    for (auto& u : _impl->pendingUpdates)
        if (u->target == target) u->removed = true;
    if (_impl->updateDepth == 0) _impl->sweep();
}

void Scheduler::addTicker(void* owner, Callback tick) {
    for (auto& t : _impl->tickers) {
        if (t.first == owner) {
            // The replacement keeps the owner's place in the calling order.
            t.second = std::move(tick);
            return;
        }
    }
    _impl->tickers.emplace_back(owner, std::move(tick));
}

// When called from a ticker, this takes effect in the next update, because update() is walking a
// copy.
void Scheduler::removeTicker(void* owner) {
    auto& v = _impl->tickers;
    v.erase(std::remove_if(v.begin(), v.end(), [owner](const auto& t) { return t.first == owner; }), v.end());
}

void Scheduler::update(float dt) {
    // The scale reaches updates, timers and tickers alike. At 0, updates and every-frame timers
    // are still called, with a dt of 0.
    dt *= _timeScale;
    Impl& s = *_impl;
    ++s.updateDepth;
    // The count can be fixed up front because nothing is inserted or erased during the walk.
    // `removed` and `paused` are read just before each call, so an earlier callback can still hold
    // back a later one.
    for (size_t i = 0, n = s.updates.size(); i < n; ++i) {
        UpdateEntry& u = *s.updates[i];
        if (!u.removed && !s.paused.count(u.target)) u.update(dt);
    }
    for (size_t i = 0, n = s.timers.size(); i < n; ++i) {
        Timer& t = *s.timers[i];
        if (!t.removed && !s.paused.count(t.target)) s.advance(t, dt);
    }
    --s.updateDepth;
    if (s.updateDepth == 0) s.sweep();
    // A copy: a ticker may add or remove tickers.
    const auto tickers = s.tickers;
    for (const auto& t : tickers) t.second(dt);
}

void Scheduler::performFunctionInEngineThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(_impl->postedMutex);
    _impl->posted.push_back(std::move(function));
}

void Scheduler::runFunctionsPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_impl->postedMutex);
        // Swapping keeps the lock brief and leaves `posted` empty for new arrivals; the batch
        // keeps the order of posting.
        batch.swap(_impl->posted);
    }
    // Run outside the lock: a function may post again (it then runs in the next frame).
    for (auto& f : batch) f();
}

// A batch already taken by runFunctionsPosted() no longer counts, even while its functions are
// running.
bool Scheduler::hasFunctionsPosted() const {
    std::lock_guard<std::mutex> lock(_impl->postedMutex);
    return !_impl->posted.empty();
}

}  // namespace engine
