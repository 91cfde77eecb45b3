#pragma once

#include "engine/app/Application.h"

// The module's start-up as the device runs it, until the module's own application class takes
// it over: the view (kept when the host made one), design size, frame interval, the writable
// path after the packaged resources, the idle first scene with the test menu, the bone data.
class SimApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
