#pragma once

#include <string>

#include "src/common/IDSSingleton.h"

// The one reporting point for resource files the engine cannot find: it logs the file's name.
class MKResourceExists : public IDSSingleton<MKResourceExists> {
public:
    enum ExistsType {
        ArmatureOrSprite = 0,  // an armature export or an animation sprite file
        Kind1 = 1,             // accepted; no caller uses it
        AnimationConfig = 2,   // an animation configuration file
        Kind3 = 3,             // accepted; no caller uses it
    };

    // Logs `name` for a type from 0 to 3; does nothing for any other value.
    void resourceExists(ExistsType type, std::string name);
};
