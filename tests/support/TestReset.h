#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// The tests' main appends it to the listeners: after each test it waits until the module is
// quiet (a test that leaves work running past kQuietSeconds fails), ends the running scene and
// frees every singleton, so tests never see each other's nodes or state, and fails the test when
// an engine object it made is still alive then. It runs before the result printer's end of a
// test, so a leak shows as that test's failure.
class TestReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& info) override;
    void OnTestEnd(const testing::TestInfo& info) override;

    static constexpr double kQuietSeconds = 60.0;

private:
    long _liveAtStart = 0;
};

}  // namespace testsupport
