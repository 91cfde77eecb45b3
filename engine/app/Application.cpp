/*
 * Registers the newest application for global lookup and runs its start-up hooks in order.
 */
#include "engine/app/Application.h"

namespace engine {

namespace {

Application*& current() {
    static Application* app = nullptr;
    return app;
}

}  // namespace

Application::Application() { current() = this; }

Application::~Application() {
    // An older application destroyed later leaves the newer one registered.
    if (current() == this) current() = nullptr;
}

Application* Application::getInstance() { return current(); }

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

}  // namespace engine
