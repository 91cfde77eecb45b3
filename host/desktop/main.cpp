// moreka-sim: runs the module in an SDL2 window or headless, from the start-up on; the keys (or
// a tour script) send the host's commands. `--engine-demo` shows the engine's drawing demo.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "host/desktop/DemoScene.h"
#include "host/desktop/DisplayCheck.h"
#include "host/desktop/KeyCommands.h"
#include "host/desktop/SdlWindow.h"
#include "host/desktop/SimOptions.h"
#include "host/script/TourScript.h"
#include "host/tour/HostCommands.h"
#include "host/tour/TourRunner.h"
#include "src/bridge/MKApplication.h"
#include "src/common/MKSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
// The integer division gives 41666 microseconds.
const auto kFrameInterval = std::chrono::microseconds(1000000 / 24);

// Reads at most one byte more than the limit: a longer file is cut there, yet still arrives too
// large, so TourScript::parse() refuses it without the whole file having been loaded.
bool readScript(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::vector<char> buffer(TourScript::kMaxBytes + 1);
    in.read(buffer.data(), std::streamsize(buffer.size()));
    // A file shorter than the buffer puts the stream in a failed state, which is normal here;
    // gcount() tells how much really came.
    text.assign(buffer.data(), size_t(in.gcount()));
    return true;
}

// The window shows a frame at most 24 times a second, with the key help on every scene.
struct WindowPace {
    desktop::SdlWindow* window = nullptr;
    Clock::time_point next = Clock::now();

    // Without a window it returns at once, so a headless tour is not slowed to real time. False
    // means the window was closed and the caller should stop.
    bool frame() {
        if (!window) return true;
        if (!window->pollEvents()) return false;
        window->present();
        std::this_thread::sleep_until(next);
        // A late frame moves the deadline to now instead of leaving a backlog: if the deadline was
        // 100 ms and it is already 200 ms, the next one is 200, not 141.7, so no burst of frames
        // follows a slow one.
        next = std::max(next + kFrameInterval, Clock::now());
        return true;
    }
};

// A tour read and ready: its runner has the log from the start-up on.
struct Tour {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // runner goes before the pace and the log file it holds plain pointers to.
    TourScript script;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile{nullptr, &std::fclose};
    std::unique_ptr<WindowPace> pace;
    std::unique_ptr<TourRunner> runner;
};

// Runs before the engine or a window exists, so a bad script or an unwritable log ends the program
// early, with the reason on stderr.
bool prepareTour(const SimOptions& o, Tour& tour) {
    std::string text, error;
    if (!readScript(o.script, text, error) || !tour.script.parse(text, o.script, error)) {
        std::fprintf(stderr, "moreka-sim: %s\n", error.c_str());
        return false;
    }
    if (!o.logFile.empty()) {
        tour.logFile.reset(std::fopen(o.logFile.c_str(), "w"));
        if (!tour.logFile) {
            std::fprintf(stderr, "moreka-sim: cannot write the log %s\n", o.logFile.c_str());
            return false;
        }
    }
    return true;
}

// `window` is null in a headless run. The pace lives on the heap in `tour` because the afterFrame
// hook keeps a pointer to it beyond this call.
void startTour(const SimOptions& o, Tour& tour, desktop::SdlWindow* window) {
    tour.pace = std::make_unique<WindowPace>();
    tour.pace->window = window;
    WindowPace* pace = tour.pace.get();
    TourRunner::Hooks hooks;
    hooks.hostCommand = [](const TourStep& step, std::string& why) { return HostCommands::run(step, why); };
    hooks.afterFrame = [pace] { return pace->frame(); };
    // Keeps the window responding while no frames are drawn. This hook returns nothing, so a
    // closed window is reported through afterFrame.
    hooks.idle = [window] {
        if (window) window->pollEvents();
    };
    tour.runner =
        std::make_unique<TourRunner>(o.pictureFolder, stdout, tour.logFile ? tour.logFile.get() : stderr, hooks);
}

int runTour(const SimOptions& o, Tour& tour) {
    std::printf("moreka-sim: tour %s, %zu steps, pictures in %s/\n", o.script.c_str(), tour.script.steps().size(),
                o.pictureFolder.c_str());
    return tour.runner->run(tour.script, o.script);
}

void runInteractive(const SimOptions& o, desktop::SdlWindow* window) {
    engine::Director* director = engine::Director::getInstance();
    // Shared with the key handler, which the window keeps after this function has returned.
    auto keys = std::make_shared<KeyCommands>();
    window->setKeyHandler([keys](char key, bool shift) {
        KeyCommands::Command command;
        // The user id is read at each key press, so the handler follows the current settings. Keys
        // without a command are ignored.
        if (!keys->commandFor(key, shift, MKSettings::current().myUserId, command)) return;
        std::string error;
        std::string shown = command.name;
        for (const std::string& a : command.args) shown += " " + a;
        if (HostCommands::run(command.name, command.args, error)) {
            std::printf("moreka-sim: host %s\n", shown.c_str());
        } else {
            std::printf("moreka-sim: host %s: %s\n", shown.c_str(), error.c_str());
        }
        std::fflush(stdout);
    });
    WindowPace pace{window};
    // A negative count, the default, runs until the window is closed.
    for (int i = 0; o.frames < 0 || i < o.frames; ++i) {
        director->mainLoop();
        if (!o.engineDemo) KeyCommands::showHelpIn(director->getRunningScene());
        if (!pace.frame()) break;
    }
}

}  // namespace

// Exits with 2 for bad arguments, an unreadable script or a required window that cannot be had,
// with 1 when the start-up or the saving of the picture fails, and otherwise with the tour's
// status or 0.
int main(int argc, char** argv) {
    SimOptions o;
    std::string error;
    MKSettings& settings = MKSettings::current();
    // The settings take their flags first; what they leave is the simulator's own.
    const std::vector<std::string> rest = settings.applyArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!o.parse(rest, error)) {
        std::fprintf(stderr, "moreka-sim: %s\n%s", error.c_str(), SimOptions::usage().c_str());
        return 2;
    }
    if (o.help) {
        std::printf("%s", SimOptions::usage().c_str());
        return 0;
    }
    if (o.pictureFolder.empty()) o.pictureFolder = "out";
    Tour tour;
    if (!o.script.empty() && !prepareTour(o, tour)) return 2;
    std::printf("moreka-sim: settings %s\n", settings.describe().c_str());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!settings.writablePath.empty()) files->setWritablePath(settings.writablePath);
    files->setSearchPaths({o.resources.empty() ? std::string(MOREKA_DEFAULT_RESOURCES) : o.resources});

    std::string why;
    if (!o.headless && !DisplayCheck::available(why)) {
        if (o.window) {
            std::fprintf(stderr, "moreka-sim: --window: %s\n", why.c_str());
            return 2;
        }
        std::printf("moreka-sim: %s; running headless\n", why.c_str());
        o.headless = true;
    }
    // Nobody listens to a headless run: the silent driver, unless the caller chose one.
    if (o.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::fflush(stdout);

    engine::Director* director = engine::Director::getInstance();
    if (!o.renderer.empty()) director->getRenderBackend().setKind(engine::rendererKindFromSetting(o.renderer));
    engine::GLView* view = engine::GLView::create("MoReka 1.0");
    view->setFrameSize(float(o.width), float(o.height));
    // Set before the window is opened, since the window's size follows from it: 720x1280 at 0.7
    // shows as 504x896.
    view->setFrameZoomFactor(o.zoom);
    director->setOpenGLView(view);
    std::unique_ptr<desktop::SdlWindow> window;
    if (!o.headless) {
        window = desktop::SdlWindow::open(view);
        // Opening can fail even after the display check passed, so the same choice is made again:
        // give up with --window, else go on headless.
        if (!window && o.window) {
            std::fprintf(stderr, "moreka-sim: --window: no window could be opened\n");
            return 2;
        }
        if (!window) {
            std::printf("moreka-sim: no window could be opened; running headless\n");
            o.headless = true;
        }
    }
    // Tested after both fallbacks, so a run that became headless gets the stepped clock too. Each
    // reading answers the next multiple of 1/24 s, starting at 0.
    if (o.headless && o.script.empty()) {
        // Engine time advances exactly one frame per step, so the picture is reproducible.
        auto step = std::make_shared<unsigned long long>(0);
        director->setClock([step] { return double((*step)++) / 24.0; });
    }

    // Has to come before launch(), or the runner would miss the log of the start-up.
    if (!o.script.empty()) startTour(o, tour, window.get());
    MKApplication app;
    // The demo skips launch(), so it sets the design size, the frame interval and the first scene
    // itself.
    if (o.engineDemo) {
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::EXACT_FIT);
        director->setAnimationInterval(1.0 / 24);
        director->runWithScene(desktop::DemoScene::create());
    } else if (!app.launch()) {
        std::fprintf(stderr, "moreka-sim: the start-up failed\n");
        return 1;
    }

    int code = 0;
    if (!o.script.empty()) {
        code = runTour(o, tour);
    } else if (o.headless) {
        const int frames = o.frames > 0 ? o.frames : 1;
        for (int i = 0; i < frames; ++i) director->mainLoop();
    } else {
        runInteractive(o, window.get());
    }
    // Done while the view is still in use, before the shutdown below. A picture that cannot be
    // written makes the exit status 1, even after a tour that passed.
    if (!o.save.empty()) {
        if (view->getFrame().savePNG(o.save)) {
            std::printf("moreka-sim: saved %s (%dx%d)\n", o.save.c_str(), view->getFrame().width(),
                        view->getFrame().height());
        } else {
            std::fprintf(stderr, "moreka-sim: cannot write %s\n", o.save.c_str());
            code = 1;
        }
    }
    // The window was opened on the view, so it goes before the director ends, and SDL_Quit() comes
    // after everything that may use SDL.
    window.reset();
    director->end();
    tour.runner.reset();
    SDL_Quit();
    return code;
}
