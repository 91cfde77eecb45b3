#pragma once

#include "src/common/MKSettings.h"

namespace testsupport {

// What a fixture that drives the whole module keeps across one test: the settings it changes and
// the engine objects alive at its start. begin() resets the singletons; end() steps the last
// frames, resets the engine and the singletons, fails the test when an object it made is still
// alive, and gives back the search paths and the settings.
class ModuleTestScope {
public:
    void begin();
    void end();

private:
    MKSettings _savedSettings;
    long _liveAtStart = 0;
};

}  // namespace testsupport
