/*
 * Runs the skin.xml and bone.xml fuzz targets over a repeatable set of damaged inputs as ordinary
 * tests. The seeds, their mutations and a few extreme shapes are gathered first, then passed one
 * by one to the target, which must return 0. The pseudo-random state starts from a constant and
 * runs on from seed to seed, so a failing input comes back on the next run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/fuzz/targets/AvatarFuzzTargets.h"
#include "tests/support/TestSupport.h"

namespace {

// Every seed cut short at each length, and with bytes replaced by a fixed pseudo-random walk.
std::vector<std::string> mutations(const std::string& seed, uint32_t& state) {
    std::vector<std::string> out;
    // Cuts fall at every fifth byte: a 12 byte seed gives lengths 0, 5 and 10. The whole seed is
    // already among the inputs.
    for (size_t n = 0; n < seed.size(); n += 5) out.push_back(seed.substr(0, n));
    const char replacements[] = {'<', '>', '"', '/', '&', '\0', '=', '-', ' ', 'x', '\''};
    for (int round = 0; round < 40; ++round) {
        std::string s = seed;
        for (int k = 0; k < 3; ++k) {
            state = state * 1103515245u + 12345u;
            // Needs a non-empty seed, as the position is taken modulo its size. The shifts skip
            // the low bits, which repeat soonest in this kind of generator.
            s[(state >> 8) % s.size()] = replacements[(state >> 20) % sizeof(replacements)];
        }
        out.push_back(s);
    }
    return out;
}

class AvatarXmlFuzzTest : public testing::Test {
protected:
    void SetUp() override {
        MKItemData::MKItemDataManager::ResetForTests();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override { MKItemData::MKItemDataManager::ResetForTests(); }

    void runAll(const std::function<int(const uint8_t*, size_t)>& target, const std::vector<std::string>& seeds) {
        uint32_t state = 7;
        std::vector<std::string> inputs = seeds;
        for (const std::string& seed : seeds)
            for (const std::string& m : mutations(seed, state)) inputs.push_back(m);
        // Hostile shapes: deep nesting, a huge attribute, no root.
        inputs.push_back(std::string(5000, '<'));
        std::string deep;
        for (int i = 0; i < 2000; ++i) deep += "<a type=\"t\" name=\"n\">";
        inputs.push_back(deep);
        inputs.push_back("<skin bigPng=\"" + std::string(100000, 'p') + "\" plist=\"\" id=\"\" type=\"\"/>");
        inputs.push_back("");
        for (const std::string& input : inputs)
            ASSERT_EQ(target(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0);
    }

    testsupport::TempDir dir;
    testsupport::LogCapture quiet;
};

}  // namespace

TEST_F(AvatarXmlFuzzTest, SkinXmlInputsNeverBreakTheReaderOrTheManager) { runAll(fuzzSkinXml, skinXmlSeeds()); }

TEST_F(AvatarXmlFuzzTest, BoneXmlInputsNeverBreakTheReaderOrTheManager) { runAll(fuzzBoneXml, boneXmlSeeds()); }
