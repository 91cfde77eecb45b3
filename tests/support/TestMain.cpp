// The main() of every test binary: brings the director up headless with the stepping clock,
// a small frame (the design area 720x1280 drawn at a tenth) and a temporary writable path. After
// each test it ends the running scene and frees every singleton, so tests never see each other's
// nodes or state, and fails the test when an engine object it made is still alive then.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs before the result printer's end of a test, so a leak shows as that test's failure.
class EngineReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { _liveAtStart = engine::Ref::liveCount(); }

    void OnTestEnd(const testing::TestInfo&) override {
        testsupport::resetEngine();
        testsupport::resetSingletons();
        engine::AutoreleasePool::getInstance()->clear();
        // Fewer is fine: what a suite's set-up made may go with the first test.
        const long leaked = engine::Ref::liveCount() - _liveAtStart;
        if (leaked > 0) ADD_FAILURE() << leaked << " engine objects made by the test are still alive after it";
    }

    long _liveAtStart = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Started again by a test as a child process: run that part only, on the same engine.
    int childExit = 0;
    if (argc >= 2 && std::string(argv[1]).rfind("--child-mode=", 0) == 0) {
        testsupport::setUpHeadlessEngine();
        testsupport::runChildModeIfAsked(argc, argv, childExit);
        return childExit;
    }
    testing::InitGoogleTest(&argc, argv);
    testsupport::TempDir writable;
    engine::FileUtils::getInstance()->setWritablePath(writable.path());
    testsupport::setUpHeadlessEngine();
    testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    int result = RUN_ALL_TESTS();
    testsupport::resetEngine();
    testsupport::resetSingletons();
    return result;
}
