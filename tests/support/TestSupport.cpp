/*
 * Drives the engine from tests without real time passing for it. Engine time is a count of stepped
 * frames, so animations advance only through stepFrames(), while waitUntil() polls real time for
 * servers and workers. Log capture and temporary folders clean up after themselves when they go
 * out of scope. setUpHeadlessEngine() prepares the director once, and resetEngine() brings it back
 * to a running state between tests.
 */
#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/app/Director.h"
#include "engine/base/Scheduler.h"

namespace testsupport {

namespace {

unsigned long long& steppedFrames() {
    static unsigned long long frames = 0;
    return frames;
}

}  // namespace

// After three steps this is 3 * kFrame, however long they really took.
double engineTime() { return double(steppedFrames()) * double(kFrame); }

void installSteppingClock() {
    engine::Director::getInstance()->setClock([] { return engineTime(); });
}

void stepFrames(int count) {
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < count; ++i) {
        // Counted before the loop runs, so the frame already sees its new time.
        ++steppedFrames();
        director->mainLoop();
    }
}

bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds, bool yieldOnly) {
    using Clock = std::chrono::steady_clock;
    auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    engine::Director* director = engine::Director::getInstance();
    for (;;) {
        // Runs posted work without touching the frame counter, so engineTime() stands still during
        // a wait.
        director->runPendingWork();
        // A condition that reads a worker count is true as soon as the worker has posted, before
        // its report ran: what was posted before it came true is delivered before answering.
        if (condition()) {
            director->runPendingWork();
            // Checked again because the work just delivered may have made the condition false.
            if (condition()) return true;
        }
        // Tested after the condition, so even a timeout of zero gets one full check.
        if (Clock::now() >= deadline) return false;
        // Leaves the CPU to the server and workers being waited for.
        if (yieldOnly) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

struct LogCapture::Impl {
    mutable std::mutex mutex;
    std::vector<engine::LogLine> lines;
};

LogCapture::LogCapture() : _impl(std::make_unique<Impl>()) {
    Impl* impl = _impl.get();
    engine::setLogSink([impl](const engine::LogLine& line) {
        // Lines may be logged from worker threads, hence the lock around every access.
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->lines.push_back(line);
    });
}

// The sink holds a raw pointer to the Impl, so it is taken out before the member is destroyed.
LogCapture::~LogCapture() { engine::setLogSink({}); }

// Answers a copy made under the lock; texts() and count() walk it while logging goes on.
std::vector<engine::LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->lines;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (const engine::LogLine& line : lines()) out.push_back(line.text);
    return out;
}

bool LogCapture::contains(const std::string& substring) const { return count(substring) > 0; }

// Counts lines, not occurrences: a line holding the text twice adds one.
size_t LogCapture::count(const std::string& substring) const {
    size_t n = 0;
    for (const engine::LogLine& line : lines())
        if (line.text.find(substring) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->lines.clear();
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/moreka-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) std::abort();
    _path = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(_path, ec);
}

}  // namespace testsupport

#include "engine/action/ActionManager.h"
#include "engine/app/GLView.h"
#include "engine/base/Scheduler.h"

namespace testsupport {

void setUpHeadlessEngine(float frameWidth, float frameHeight) {
    engine::Director* director = engine::Director::getInstance();
    // The view is made only once; a later call keeps the existing one and its frame size.
    if (!director->getOpenGLView()) {
        engine::GLView* view = engine::GLView::create("moreka-test");
        view->setFrameSize(frameWidth, frameHeight);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(view);
    }
    director->setAnimationInterval(kFrame);
    director->startAnimation();
    installSteppingClock();
}

void resetEngine() {
    engine::Director* director = engine::Director::getInstance();
    // Work posted for the engine thread by the test still runs (and frees what it holds).
    director->getScheduler()->runFunctionsPosted();
    director->end();
    director->startAnimation();
    director->setDrawingEnabled(true);
    director->setWallClock({});
    // The frame counter is not set back, so engine time keeps growing from one test to the next.
    installSteppingClock();
}

}  // namespace testsupport
