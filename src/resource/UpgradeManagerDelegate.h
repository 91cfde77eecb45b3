#pragma once

#include "src/resource/DataManager.h"

// Listener of a download job. Every call arrives on the engine thread; the base versions do
// nothing. A job reports exactly one final outcome: onSuccess, or onError with one code.
class UpgradeManagerDelegate {
public:
    virtual ~UpgradeManagerDelegate();
    virtual void onError(DataManager::ErrorCode code);
    // Once per new whole percentage while downloading.
    virtual void onProgress(int percent);
    virtual void onSuccess();
};
