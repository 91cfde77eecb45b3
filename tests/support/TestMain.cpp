// The main() of every test binary: brings the director up headless with the stepping clock,
// a small frame (the design area 720x1280 drawn at a tenth) and a temporary writable path, and
// resets the engine and every singleton after each test (TestReset).
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestReset.h"
#include "tests/support/TestSupport.h"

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
    testing::UnitTest::GetInstance()->listeners().Append(new testsupport::TestReset);
    int result = RUN_ALL_TESTS();
    testsupport::resetEngine();
    testsupport::resetSingletons();
    return result;
}
