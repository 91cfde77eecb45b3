/*
 * Starts the engine for a host that steps it by hand, then passes each host call on to the
 * director or the application. start() makes its caller's thread the engine thread and gives the
 * director a clock that reads _engineTime. stepFrames() moves that number on before each main
 * loop, so frame times come from the steps taken and not from real time. Calls that act on the
 * running engine first go through onEngineThread(), which logs and refuses them before a
 * successful start or from another thread.
 */
#include "engine/app/JvmEngineHost.h"

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RendererKind.h"

namespace engine {

namespace {

const std::string kRendererFlag = "--renderer=";

// The arguments without the glue's renderer choice, which goes to the director's renderer.
std::vector<std::string> applyRendererArgument(const std::vector<std::string>& arguments) {
    std::vector<std::string> rest;
    for (const std::string& argument : arguments) {
        // Only a prefix match counts: "--renderer=gles" passes "gles" on to the renderer setting,
        // while an argument shorter than the flag compares unequal and stays in the list. The
        // other arguments keep their order.
        if (argument.compare(0, kRendererFlag.size(), kRendererFlag) == 0)
            Director::getInstance()->getRenderBackend().setKind(
                rendererKindFromSetting(argument.substr(kRendererFlag.size())));
        else
            rest.push_back(argument);
    }
    return rest;
}

}  // namespace

JvmEngineHost& JvmEngineHost::process() {
    static JvmEngineHost* host = new JvmEngineHost();
    return *host;
}

JvmEngineHost::~JvmEngineHost() {
    // The director's clock captures this host, so it has to be replaced before _engineTime goes
    // away. It was installed only if start() succeeded.
    if (_started) Director::getInstance()->setClock({});
}

void JvmEngineHost::setApplicationFactory(ApplicationFactory factory) { _factory = std::move(factory); }

bool JvmEngineHost::start(int width, int height, const std::string& writablePath, const std::string& resourcePath,
                          const std::vector<std::string>& arguments) {
    if (_started) {
        log("JvmEngineHost: the engine has started already");
        return false;
    }
    // The application stays in this local until the launch has succeeded, so each failing return
    // below destroys it and leaves _app empty.
    std::unique_ptr<Application> app = _factory ? _factory() : nullptr;
    if (!app) {
        log("JvmEngineHost: no application is registered");
        return false;
    }
    _engineThread = std::this_thread::get_id();
    FileUtils* files = FileUtils::getInstance();
    if (!writablePath.empty()) files->setWritablePath(writablePath);
    if (!resourcePath.empty()) files->setSearchPaths({resourcePath});
    // The context attributes come before the surface, as on a device.
    app->initGLContextAttrs();
    Director* director = Director::getInstance();
    // A view that is already there keeps its size, including one set by an earlier start whose
    // launch failed.
    if (width > 0 && height > 0 && !director->getOpenGLView()) {
        GLView* view = GLView::create("MoReka");
        view->setFrameSize(float(width), float(height));
        director->setOpenGLView(view);
    }
    // The renderer is chosen here, before the launch hook runs, and the application sees only the
    // remaining arguments.
    app->setLaunchArguments(applyRendererArgument(arguments));
    if (!app->applicationDidFinishLaunching()) {
        log("JvmEngineHost: the application's launch failed; the engine has not started");
        return false;
    }
    // Frames run only once started: the clock is this host's from then on.
    director->setClock([this] { return _engineTime; });
    // _app is filled before _started turns true, because pause() and resume() use it without a
    // null check once the gate lets them through.
    _app = std::move(app);
    _started = true;
    return true;
}

// _started is tested first: only when it is true has _engineThread been written for other threads
// to read.
bool JvmEngineHost::isEngineThread() const { return _started && std::this_thread::get_id() == _engineThread; }

bool JvmEngineHost::onEngineThread(const char* what) const {
    if (!_started) {
        log("JvmEngineHost: %s before the engine started", what);
        return false;
    }
    if (std::this_thread::get_id() != _engineThread) {
        log("JvmEngineHost: %s refused: not the engine thread", what);
        return false;
    }
    return true;
}

int JvmEngineHost::stepFrames(int count) {
    if (!onEngineThread("stepFrames")) return 0;
    // A larger request is cut rather than refused, so the caller has to look at the answer to
    // learn how many frames ran. A zero or negative count runs none and answers 0.
    if (count > kMaxStep) count = kMaxStep;
    Director* director = Director::getInstance();
    int ran = 0;
    for (; ran < count; ++ran) {
        // A stopped loop counts no time, as on a device where no frame comes.
        if (director->isAnimating()) _engineTime += director->getAnimationInterval();
        director->mainLoop();
    }
    return ran;
}

void JvmEngineHost::runPendingWork() {
    if (onEngineThread("runPendingWork")) Director::getInstance()->runPendingWork();
}

bool JvmEngineHost::touch(int phase, float x, float y) {
    if (!onEngineThread("touch")) return false;
    // The number is cast straight to an event code below, so values outside the range have to stop
    // here.
    if (phase < 0 || phase > 3) {
        log("JvmEngineHost: touch phase %d is not one of 0..3", phase);
        return false;
    }
    Director::getInstance()->getEventDispatcher()->injectTouch(static_cast<EventTouch::EventCode>(phase), Vec2(x, y));
    return true;
}

void JvmEngineHost::pause() {
    if (onEngineThread("pause")) _app->enterBackground();
}

void JvmEngineHost::resume() {
    if (onEngineThread("resume")) _app->enterForeground();
}

void JvmEngineHost::setDrawingEnabled(bool enabled) {
    if (onEngineThread("setDrawingEnabled")) Director::getInstance()->setDrawingEnabled(enabled);
}

bool JvmEngineHost::drawWithHostContext() {
    if (!onEngineThread("drawWithHostContext")) return false;
    // A failed adoption leaves the flag false, so the next call tries again.
    if (!_hostContextAdopted) _hostContextAdopted = Director::getInstance()->getRenderBackend().adoptCurrentContext();
    return _hostContextAdopted;
}

void JvmEngineHost::contextLost() {
    if (!onEngineThread("contextLost")) return;
    Director::getInstance()->getRenderBackend().loseContext();
    _hostContextAdopted = false;
}

unsigned long long JvmEngineHost::totalFrames() const {
    return onEngineThread("totalFrames") ? Director::getInstance()->getTotalFrames() : 0;
}

}  // namespace engine
