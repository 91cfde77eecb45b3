/*
 * Holds the process's current application and the factory that can make one. The constructor and
 * destructor keep the current pointer up to date, so getOrCreate() just runs the factory and reads
 * that pointer back, ignoring the factory's own result.
 */
#include "engine/app/Application.h"

namespace engine {

namespace {

Application*& current() {
    static Application* app = nullptr;
    return app;
}

Application::Factory& factory() {
    static Application::Factory f = nullptr;
    return f;
}

}  // namespace

Application::Application() { current() = this; }

Application::~Application() {
    // If a newer application has taken the place, destroying an older one leaves it current.
    if (current() == this) current() = nullptr;
}

Application* Application::getInstance() { return current(); }

void Application::setFactory(Factory f) { factory() = f; }

Application* Application::getOrCreate() {
    // The constructor makes the new object the current one.
    if (!current() && factory()) factory()();
    return current();
}

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

}  // namespace engine
