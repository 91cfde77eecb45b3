#include "tests/support/TestReset.h"

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

void TestReset::OnTestStart(const testing::TestInfo&) { _liveAtStart = engine::Ref::liveCount(); }

void TestReset::OnTestEnd(const testing::TestInfo&) {
    // What the test started ends here, not in the next test: replies, downloads, posted work.
    engine::Director* director = engine::Director::getInstance();
    if (!director->isAnimating()) director->startAnimation();
    if (!waitUntilQuiet(kQuietSeconds))
        ADD_FAILURE() << "the module was not quiet " << kQuietSeconds << " s after the test";
    resetEngine();
    resetSingletons();
    engine::AutoreleasePool::getInstance()->clear();
    // Fewer is fine: what a suite's set-up made may go with the first test.
    const long leaked = engine::Ref::liveCount() - _liveAtStart;
    if (leaked > 0) ADD_FAILURE() << leaked << " engine objects made by the test are still alive after it";
}

}  // namespace testsupport
