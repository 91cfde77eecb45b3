// moreka-sim: runs the engine with a demo scene, in an SDL2 window or headless.
//   moreka-sim [--headless] [--frames N] [--save out.png] [--size WxH] [--zoom Z] [settings flags]
// Headless, it steps N frames of exactly 1/24 s and saves the last frame as PNG. The settings
// flags (--api-url, --openid, ...) and MOREKA_* variables fill the module's settings record.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "host/desktop/DemoScene.h"
#include "host/desktop/SdlWindow.h"
#include "src/common/MKSettings.h"

namespace {

struct Options {
    bool headless = false;
    int frames = -1;  // -1: until the window closes (windowed), 1 headless
    std::string save;
    int width = 720, height = 1280;
    float zoom = 0.7f;
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "moreka-sim: %s\nusage: moreka-sim [--headless] [--frames N] [--save out.png] "
                 "[--size WxH] [--zoom Z]\n"
                 "  settings: [--api-url URL] [--download-url URL] [--openid ID] [--cert CERT] [--driverid UUID]\n"
                 "            [--uid N] [--writable-path DIR] [--host-class PATH] [--max-json-bytes N]\n"
                 "            [--max-download-bytes N] [--max-entry-bytes N]\n",
                 why);
    return 2;
}

bool parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    const size_t argc = args.size();
    for (size_t i = 0; i < argc; ++i) {
        const std::string a = args[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return nullptr;
            }
            return args[++i].c_str();
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const char* v = value();
            if (!v) return false;
            o.frames = std::atoi(v);
            if (o.frames <= 0) return (error = "--frames must be positive"), false;
        } else if (a == "--save") {
            const char* v = value();
            if (!v) return false;
            o.save = v;
        } else if (a == "--size") {
            const char* v = value();
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) {
                if (v) error = "--size wants WxH";
                return false;
            }
        } else if (a == "--zoom") {
            const char* v = value();
            if (!v) return false;
            o.zoom = float(std::atof(v));
            if (o.zoom <= 0) return (error = "--zoom must be positive"), false;
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    MKSettings& settings = MKSettings::current();
    // The settings take their flags first; what they leave is the simulator's own.
    const std::vector<std::string> rest = settings.applyArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parse(rest, o, error)) return usage(error.c_str());
    std::printf("moreka-sim: settings %s\n", settings.describe().c_str());
    if (!settings.writablePath.empty()) engine::FileUtils::getInstance()->setWritablePath(settings.writablePath);

    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("MoReka 1.0");
    view->setFrameSize(float(o.width), float(o.height));
    view->setFrameZoomFactor(o.zoom);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0 / 24);
    director->runWithScene(desktop::DemoScene::create());

    int code = 0;
    if (o.headless) {
        // Engine time advances exactly one frame per step, so the picture is reproducible.
        unsigned long long step = 0;
        director->setClock([&step] { return double(step++) / 24.0; });
        const int frames = o.frames > 0 ? o.frames : 1;
        for (int i = 0; i < frames; ++i) director->mainLoop();
    } else {
        std::unique_ptr<desktop::SdlWindow> window = desktop::SdlWindow::open(view);
        if (!window) return 1;
        const auto interval = std::chrono::microseconds(1000000 / 24);
        for (int i = 0; o.frames < 0 || i < o.frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (!window->pollEvents()) break;
            director->mainLoop();
            window->present();
            std::this_thread::sleep_until(start + interval);
        }
    }
    if (!o.save.empty()) {
        if (view->getFrame().savePNG(o.save)) {
            std::printf("moreka-sim: saved %s (%dx%d)\n", o.save.c_str(), view->getFrame().width(),
                        view->getFrame().height());
        } else {
            std::fprintf(stderr, "moreka-sim: cannot write %s\n", o.save.c_str());
            code = 1;
        }
    }
    director->end();
    SDL_Quit();
    return code;
}
