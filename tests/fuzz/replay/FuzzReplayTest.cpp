// Replays every fuzz target's seeds and regression inputs through the target's own entry point,
// so the ordinary test run (and its sanitizer builds) keeps what fuzzing found fixed.
// Regression inputs live in tests/fuzz/regressions/<target>/, named by their cause and by the
// outcome they must have (".accepted" or ".refused"); those too large to keep are made by code.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/fuzz/support/FuzzTarget.h"

namespace {

const std::string kRegressions = std::string(MOREKA_SOURCE_DIR) + "/tests/fuzz/regressions/";

fuzz::Outcome replay(const fuzz::Target& target, const std::string& bytes) {
    return target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

const char* nameOf(fuzz::Outcome o) { return o == fuzz::Outcome::Accepted ? "accepted" : "refused"; }

void expectOutcome(const fuzz::Target& target, const std::string& name, const std::string& bytes) {
    fuzz::Outcome expected;
    ASSERT_TRUE(fuzz::expectedOutcome(name, expected)) << name << " names no outcome";
    EXPECT_EQ(nameOf(replay(target, bytes)), std::string(nameOf(expected))) << target.name << ": " << name;
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::Target> {
protected:
    void SetUp() override { fuzz::quietLogs(); }
};

TEST_P(FuzzReplay, SeedsRunThrough) {
    const fuzz::Target& target = GetParam();
    const auto seeds = target.seeds();
    ASSERT_FALSE(seeds.empty()) << target.name << " has a seed corpus";
    std::set<fuzz::Outcome> outcomes;
    for (const fuzz::Sample& s : seeds) {
        SCOPED_TRACE(s.name);
        outcomes.insert(replay(target, s.bytes));
    }
    // A corpus that the parser refuses whole would start the fuzzer nowhere.
    EXPECT_TRUE(outcomes.count(fuzz::Outcome::Accepted)) << target.name;
}

TEST_P(FuzzReplay, RegressionInputsKeepTheirOutcome) {
    const fuzz::Target& target = GetParam();
    size_t replayed = 0;
    if (target.regressions) {
        for (const fuzz::Sample& s : target.regressions()) {
            expectOutcome(target, s.name, s.bytes);
            ++replayed;
        }
    }
    const std::string folder = kRegressions + target.name;
    for (const std::string& name : fuzz::folderEntries(folder)) {
        expectOutcome(target, name, fuzz::readBytes(folder + "/" + name));
        ++replayed;
    }
    std::printf("%s: %zu regression inputs\n", target.name, replayed);
}

// Every folder of regression inputs belongs to a target.
TEST(FuzzReplayFolders, NameTargets) {
    std::set<std::string> names;
    for (const fuzz::Target& t : fuzz::targets()) names.insert(t.name);
    EXPECT_EQ(names.size(), fuzz::targets().size()) << "target names are unique";
    for (const std::string& folder : fuzz::folderEntries(kRegressions))
        EXPECT_TRUE(names.count(folder)) << "regressions/" << folder << " names no target";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
