#pragma once

#include <cstddef>

// The module singletons made so far, oldest first: each IDSSingleton enters when its instance
// is made and leaves when it is freed, so one test reset can free every one of them. The process
// never frees them. Engine thread only, like the singletons.
class IDSSingletonRegistry {
public:
    using Reset = void (*)();

    static void add(Reset reset);
    static void remove(Reset reset);
    // Test-only: frees every live singleton, newest first (a later one may use an earlier one
    // while it goes). One that a destructor makes again is freed too.
    static void resetAllForTests();
    static size_t liveCount();
};
