#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// The host's commands on their way to the engine thread, which alone may touch scenes. A command
// given on the engine thread runs at once, after any handed over before it; one given on another
// thread waits here and runs on the engine thread when its next frame starts (or its pending work
// runs). Either way commands run one at a time in the order they were given. The first hand-over
// from each thread writes one line. Thread-safe; commands waiting while the frame loop is stopped
// run once it starts again.
class HostCommandQueue {
public:
    using Command = std::function<void()>;
    // Whether the calling thread is the engine thread.
    using ThreadCheck = std::function<bool()>;
    // Runs a function on the engine thread soon, in the order posted (the scheduler's queue).
    using Post = std::function<void(std::function<void()>)>;

    HostCommandQueue(ThreadCheck onEngineThread, Post post);
    ~HostCommandQueue();
    HostCommandQueue(const HostCommandQueue&) = delete;
    HostCommandQueue& operator=(const HostCommandQueue&) = delete;

    // Runs `command` now on the engine thread, or hands it over; `name` names the command in the
    // hand-over line. The command must own everything it reads (copies, no JNI references).
    void submit(const char* name, Command command);
    // Commands handed over that have not run yet.
    size_t waiting() const;

private:
    struct Waiting;
    // Shared with the posted runs, which find it gone when the queue went first.
    std::shared_ptr<Waiting> _waiting;
    ThreadCheck _onEngineThread;
    Post _post;
};
