#pragma once

namespace engine {

// The application object the host's start-up glue creates once. The glue calls launch() on the
// engine thread when the surface exists, then drives Director::mainLoop() once per frame, and
// enterBackground()/enterForeground() when the host goes away and comes back.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application created last; may be null.
    static Application* getInstance();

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
};

}  // namespace engine
