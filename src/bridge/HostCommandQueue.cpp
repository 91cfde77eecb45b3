#include "src/bridge/HostCommandQueue.h"

#include <deque>
#include <mutex>

#include "engine/platform/PlatformLog.h"

struct HostCommandQueue::Waiting {
    mutable std::mutex mutex;
    std::deque<Command> commands;

    // Engine thread: runs what waits, oldest first, including what arrives meanwhile. The lock
    // is not held while a command runs.
    void runAll() {
        for (;;) {
            Command next;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (commands.empty()) return;
                next = std::move(commands.front());
                commands.pop_front();
            }
            next();
        }
    }
};

namespace {

// Per thread, not per queue: the line says what happens to this thread's commands from now on.
thread_local bool announced = false;

}  // namespace

HostCommandQueue::HostCommandQueue(ThreadCheck onEngineThread, Post post)
    : _waiting(std::make_shared<Waiting>()), _onEngineThread(std::move(onEngineThread)), _post(std::move(post)) {}

HostCommandQueue::~HostCommandQueue() = default;

void HostCommandQueue::submit(const char* name, Command command) {
    if (!command) return;
    if (_onEngineThread()) {
        // Those handed over earlier were given first: they run first.
        _waiting->runAll();
        command();
        return;
    }
    if (!announced) {
        announced = true;
        engine::platformLog(engine::LOG_INFO, "MOREKA_NATIVE",
                            "--------------%s called off the engine thread: this thread's commands are handed to "
                            "the engine thread and run there in call order",
                            name);
    }
    {
        std::lock_guard<std::mutex> lock(_waiting->mutex);
        _waiting->commands.push_back(std::move(command));
    }
    // One run per command; a run that finds the queue empty (an earlier one took all) does nothing.
    std::weak_ptr<Waiting> waiting = _waiting;
    _post([waiting] {
        if (std::shared_ptr<Waiting> alive = waiting.lock()) alive->runAll();
    });
}

size_t HostCommandQueue::waiting() const {
    std::lock_guard<std::mutex> lock(_waiting->mutex);
    return _waiting->commands.size();
}
