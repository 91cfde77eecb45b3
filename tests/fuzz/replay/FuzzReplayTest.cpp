// Replays every fuzz target's seeds and regression inputs through the target's own entry point,
// so the ordinary test run (and its sanitizer builds) keeps what fuzzing found fixed.
// Regression inputs live in tests/fuzz/regressions/<target>/, named by their cause and by the
// outcome they must have (".accepted" or ".refused"); those too large to keep are made by code.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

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

// Every seed cut short at steps through it, and with a few bytes changed, inserted or a value
// replaced, by a fixed pseudo-random walk: characters of JSON and XML, numbers past the ranges,
// hostile values. libFuzzer finds far more; this keeps the ordinary run (and its sanitizer
// builds) meeting broken inputs of every target. Any outcome will do; the invariants must hold.
std::vector<std::string> mutationsOf(const std::string& seed, uint32_t& state) {
    static const char kByteList[] = "{}[]\":,.-+eE0123456789 tnfu\\<>/&=\'x\x00\xff\xc3";
    static const std::string kBytes(kByteList, sizeof kByteList - 1);
    static const char* const kValues[] = {"1e999",
                                          "-1e999",
                                          "9223372036854775808",
                                          "-0",
                                          "12.9",
                                          "null",
                                          "[]",
                                          "{}",
                                          "\"\"",
                                          "\"%E8%8A%B1\"",
                                          "true",
                                          "[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]",
                                          "&amp;",
                                          "&#0;",
                                          "]]>",
                                          "<!--",
                                          "3.4e38",
                                          "-2147483649"};
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    std::vector<std::string> out;
    for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 40) out.push_back(seed.substr(0, cut));
    for (int i = 0; i < 100 && !seed.empty(); ++i) {
        std::string m = seed;
        const int changes = 1 + int(next() % 4);
        for (int c = 0; c < changes && !m.empty(); ++c) {
            const size_t at = next() % m.size();
            switch (next() % 3) {
                case 0: m[at] = kBytes[next() % kBytes.size()]; break;
                case 1: m.insert(at, 1, kBytes[next() % kBytes.size()]); break;
                default: {
                    // A value: after a colon up to the next delimiter, or an attribute's text.
                    const size_t start = m.find_first_of(":\"", at);
                    if (start == std::string::npos) break;
                    const size_t end = m.find_first_of(m[start] == ':' ? ",}]" : "\"", start + 1);
                    if (end == std::string::npos) break;
                    m.replace(start + 1, end - start - 1, kValues[next() % (sizeof kValues / sizeof *kValues)]);
                }
            }
        }
        out.push_back(m);
    }
    return out;
}

TEST_P(FuzzReplay, MutationsOfSeedsRunThrough) {
    const fuzz::Target& target = GetParam();
    uint32_t state = 20240611;
    size_t inputs = 0;
    for (const fuzz::Sample& s : target.seeds()) {
        for (const std::string& m : mutationsOf(s.bytes, state)) {
            replay(target, m);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 100u) << target.name;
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
