#pragma once

#include <string>
#include <vector>

namespace engine {

// The application object the host's start-up glue creates once and owns (JvmEngineHost for a Java
// host, the program itself on the desktop). The glue calls launch() on the
// engine thread when the surface exists, then drives Director::mainLoop() once per frame, and
// enterBackground()/enterForeground() when the host goes away and comes back.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application alive that was made last; null when none is.
    static Application* getInstance();

    // What the host passed at start (settings flags, "--name=value"), for the launch hook.
    void setLaunchArguments(std::vector<std::string> arguments) { _launchArguments = std::move(arguments); }
    const std::vector<std::string>& getLaunchArguments() const { return _launchArguments; }

    // Sets GLView::setGLContextAttrs before the surface is created.
    virtual void initGLContextAttrs() {}
    // Builds the first scene; answers whether start-up succeeded.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Host glue: context attributes, then the launch hook.
    bool launch();
    void enterBackground() { applicationDidEnterBackground(); }
    void enterForeground() { applicationWillEnterForeground(); }

private:
    std::vector<std::string> _launchArguments;
};

}  // namespace engine
