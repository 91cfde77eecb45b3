// Scripts from a download that try to grow without end: partner reactions that multiply,
// scripts piled past the ceiling, a main sequence of a million ids. Each stays bounded over
// thousands of stepped frames, and each refusal says so once where it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "src/animation/ActionController.h"
#include "src/avatar/BaseArmature.h"
#include "tests/avatar/AvatarTestFixture.h"

using namespace avatartest;

namespace {

std::string item(int id, const std::string& type, const std::vector<std::string>& parameters) {
    std::string xml = "<item id=\"" + std::to_string(id) + "\" type=\"" + type + "\" name=\"\">";
    for (const std::string& p : parameters) xml += "<parameter par=\"" + p + "\"/>";
    return xml + "</item>";
}

std::string configuration(const std::string& items, const std::vector<int>& mainIds) {
    std::string xml = "<data><mainSequnce>";
    for (int id : mainIds) xml += "<parameter par=\"" + std::to_string(id) + "\"/>";
    return xml + "</mainSequnce><actions>" + items + "</actions></data>";
}

class HostileScriptTest : public AvatarTestFixture {
protected:
    // Two paired avatars with the configuration `xml` (a partner's call looks its items up in the
    // caller's configuration); the first plays it once.
    void playOnPair(const std::string& xml) {
        // Configurations are kept by path for the process: each script a file of its own.
        const std::string path = "hostile" + std::to_string(++scripts) + ".xml";
        ASSERT_TRUE(writeText(app.path() + path, xml));
        first = addAvatar();
        second = addAvatar("boy");
        first->setDouquObject(second);
        second->setDouquObject(first);
        first->setCombinationAnimation(path);
        second->setCombinationAnimation(path);
        ASSERT_TRUE(first->isExistAnimation());
        first->playCombinationAnimation(1, nullptr);
    }
    size_t runningActions() const { return first->getNumberOfRunningActions() + second->getNumberOfRunningActions(); }

    BaseArmature* first = nullptr;
    BaseArmature* second = nullptr;
    int scripts = 0;
};

TEST_F(HostileScriptTest, PartnerReactionsNeverMultiply) {
    const std::string refused = "to the partner is still running on this avatar: not started again";
    struct Case {
        const char* name;
        std::string xml;
        bool refuses;  // whether a reaction must be refused on the way
    };
    const Case cases[] = {
        {"two reactions calling each other",
         configuration(item(1, "douquCallFuncND", {"2"}) + item(2, "douquCallFuncND", {"1"}), {1}), false},
        {"one reaction starting two that last",
         configuration(
             item(1, "douquCallFuncND", {"3"}) + item(3, "spawnAction", {"1", "1", "4"}) + item(4, "waitTime", {"1"}),
             {1}),
         true},
        {"a reaction fanning out six ways through a spawn",
         configuration(item(1, "douquCallFuncND", {"3"}) + item(3, "spawnAction", {"2", "2", "2", "2", "2", "2", "4"}) +
                           item(2, "douquCallFuncND", {"3"}) + item(4, "waitTime", {"2"}),
                       {1}),
         true},
        {"reactions that call back twice through sequences",
         configuration(item(1, "douquCallFuncND", {"5"}) + item(5, "sequenceAction", {"6", "4"}) +
                           item(6, "spawnAction", {"1", "1"}) + item(4, "moveBy", {"1", "1", "0"}),
                       {1}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        playOnPair(c.xml);
        size_t mostRunning = 0;
        long settled = 0;
        for (int frame = 1; frame <= 10000; ++frame) {
            testsupport::stepFrames(1);
            mostRunning = std::max(mostRunning, runningActions());
            if (frame == 500) settled = engine::Ref::liveCount();
        }
        // Flat: no more objects after 10,000 frames than after 500, a few actions at any time.
        EXPECT_LE(engine::Ref::liveCount(), settled + 8);
        EXPECT_LE(mostRunning, 8u);
        EXPECT_EQ(log.count(refused) > 0, c.refuses) << log.count(refused);
        first->removeFromParent();
        second->removeFromParent();
        testsupport::stepFrames(1);
    }
}

TEST_F(HostileScriptTest, ScriptsStopAtTheCeilingOfRunningActions) {
    // 6,000 one-second moves: one play fits under the ceiling, a second would pass it.
    std::vector<int> ids(6000, 1);
    playOnPair(configuration(item(1, "moveBy", {"1", "1", "0"}), ids));
    EXPECT_EQ(first->runningScriptActions(), 6000u);
    first->playCombinationAnimation(1, nullptr);
    first->playCombinationAnimation(1, nullptr);
    EXPECT_EQ(first->runningScriptActions(), 6000u);
    EXPECT_EQ(log.count("a controller runs 6000 script actions, at most 10000: no further script is started until "
                        "some end"),
              1u);
    testsupport::stepFrames(24 * 2);
    EXPECT_FLOAT_EQ(first->getPositionX(), 2);
    // Its partner's calls count against the same ceiling.
    std::vector<int> calls(5000, 2);
    ActionParameter call;
    call.id = 7;
    for (int i = 0; i < 5000; ++i) call.parameters.push_back("1");
    first->feedBack(call, first->getAnimationConfigData());
    EXPECT_EQ(first->runningScriptActions(), 6000u);
    EXPECT_EQ(log.count("no further script is started until some end"), 1u);
}

TEST_F(HostileScriptTest, AMillionItemMainSequenceBuildsTheCeilingAndDropsTheRest) {
    std::string xml = "<data><mainSequnce>";
    xml.reserve(16 * 1000000);
    for (int i = 0; i < 1000000; ++i) xml += "<p par=\"1\"/>";
    xml += "</mainSequnce><actions>" + item(1, "moveBy", {"0.001", "1", "0"}) + "</actions></data>";
    const long before = engine::Ref::liveCount();
    playOnPair(xml);
    EXPECT_EQ(log.count("a main sequence of 1000000 items builds more than 10000 actions: the rest is dropped"), 1u);
    EXPECT_EQ(first->runningScriptActions(), 10000u);
    // The sequence, its 10,000 moves and the two avatars with what they hold.
    EXPECT_LT(engine::Ref::liveCount() - before, 10100);
    testsupport::stepFrames(2);
}

}  // namespace
