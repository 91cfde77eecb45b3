#include "tests/support/TestReset.h"

#include "engine/base/Ref.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

void TestReset::OnTestStart(const testing::TestInfo&) { _liveAtStart = engine::Ref::liveCount(); }

void TestReset::OnTestEnd(const testing::TestInfo&) {
    resetEngine();
    resetSingletons();
    engine::AutoreleasePool::getInstance()->clear();
    // Fewer is fine: what a suite's set-up made may go with the first test.
    const long leaked = engine::Ref::liveCount() - _liveAtStart;
    if (leaked > 0) ADD_FAILURE() << leaked << " engine objects made by the test are still alive after it";
}

}  // namespace testsupport
