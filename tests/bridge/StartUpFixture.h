#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/bridge/TestFiles.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

namespace engine {
class GLView;
class Node;
}  // namespace engine

// Start-up without a server: a fresh writable path that nothing has opened a record database
// in, search paths chosen by the test, fresh test-menu and item singletons, and the director's
// view, interval and statistics put back afterwards. Every object the test made must be gone.
class StartUpFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string generatedApp();
    // A real SQLite database file with one table and one row, holding `marker`.
    static std::string sqliteBytes(const std::string& marker);

    testsupport::TempDir packaged;  // a search-path root of the test's packaged files
    testsupport::TempDir writable;
    testsupport::LogCapture log;

private:
    engine::GLView* _view = nullptr;
    double _interval = 0;
    long _liveAtStart = 0;
};
