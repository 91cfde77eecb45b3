/*
 * Sends the fuzz target each seed whole, then shortened and altered copies of it, then a few built
 * shapes, and requires 0 back every time. The generator's state starts from a fixed number and
 * runs on from seed to seed, so every run sends the same altered bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "tests/fuzz/targets/AnimationFuzzTargets.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/TestSupport.h"

namespace {

int run(const std::string& input) {
    return fuzzAnimationConfig(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Every seed cut short at each length, and with bytes replaced by a fixed pseudo-random walk.
std::vector<std::string> mutations(const std::string& seed, uint32_t& state) {
    std::vector<std::string> out;
    // Begins with the empty input and stays short of the whole seed: 20 bytes give lengths 0, 7
    // and 14.
    for (size_t n = 0; n < seed.size(); n += 7) out.push_back(seed.substr(0, n));
    const char replacements[] = {'<', '>', '"', '/', '&', '\0', '9', '-', ' ', 'x'};
    for (int round = 0; round < 60; ++round) {
        std::string s = seed;
        for (int k = 0; k < 3; ++k) {
            state = state * 1103515245u + 12345u;
            // Takes higher bits, since the low bits of such a generator repeat after few steps.
            // The seed must not be empty, or the remainder divides by zero.
            s[(state >> 8) % s.size()] = replacements[(state >> 20) % sizeof(replacements)];
        }
        out.push_back(s);
    }
    return out;
}

class AnimationConfigFuzzTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        saved = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setWritablePath(saved);
        CoreFixture::TearDown();
    }
    testsupport::TempDir dir;
    std::string saved;
};

TEST_F(AnimationConfigFuzzTest, entryPointTakesSeedsMutationsAndHostileShapes) {
    uint32_t state = 20240611;
    size_t inputs = 0;
    testsupport::LogCapture quiet;
    for (const std::string& seed : animationConfigSeeds()) {
        ASSERT_EQ(run(seed), 0);
        for (const std::string& input : mutations(seed, state)) {
            ASSERT_EQ(run(input), 0) << input;
            ++inputs;
        }
    }
    // Deep element nesting, a long chain of composites and a wide fan-out.
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    std::string chain = "<data><mainSequnce><p par=\"1\"/></mainSequnce><actions>";
    // Each item names the next one twice, so following every reference would double the work at
    // each step. Item 4999 names 5000, which no item has.
    for (int id = 1; id < 5000; ++id) {
        chain += "<item id=\"" + std::to_string(id) + "\" type=\"sequenceAction\" name=\"\"><p par=\"" +
                 std::to_string(id + 1) + "\"/><p par=\"" + std::to_string(id + 1) + "\"/></item>";
    }
    chain += "</actions></data>";
    for (const std::string& input : {deep, chain, std::string("\xef\xbb\xbf<data/>"), std::string(3, '\0')}) {
        ASSERT_EQ(run(input), 0);
    }
    // Fails when the seed list is empty or very short, as the loop above would then pass having
    // tried little.
    EXPECT_GT(inputs, 300u);
}

}  // namespace
