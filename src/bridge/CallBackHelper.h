#pragma once

#include "src/common/IDSSingleton.h"

// Notification hooks of the module towards its host. None reports anything to the host yet.
class CallBackHelper : public IDSSingleton<CallBackHelper> {
public:
    void popShopSceneCallback();
    void GuideCallBack();
    // The base-action bootstrap's result per package: 1 downloaded and unpacked, 0 failed.
    // Writes "BaseActionCallback %d" to the engine log, so a host or a test can follow it.
    void BaseActionCallback(int result);

protected:
    friend class IDSSingleton<CallBackHelper>;
    CallBackHelper() = default;
    ~CallBackHelper() = default;
};
