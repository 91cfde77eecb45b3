/*
 * Holds a test between two singleton resets and compares the number of live engine objects across
 * it, giving the saved settings back last.
 */
#include "tests/support/ModuleTestScope.h"

#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

void ModuleTestScope::begin() {
    _savedSettings = MKSettings::current();
    resetSingletons();
    // Read after the reset, so whatever outlives that reset belongs to the baseline.
    _liveAtStart = engine::Ref::liveCount();
}

void ModuleTestScope::end() {
    stepFrames(2);
    resetEngine();
    resetSingletons();
    EXPECT_EQ(engine::Ref::liveCount(), _liveAtStart) << "objects made by the test are still alive";
    engine::FileUtils::getInstance()->setSearchPaths({});
    MKSettings::current() = _savedSettings;
}

}  // namespace testsupport
