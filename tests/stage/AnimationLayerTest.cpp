// The chat stage against a real reference server serving the generated content: avatars
// arriving one after the other, pairing, dressing from saved outfits, chats replacing chats.
#include <gtest/gtest.h>

#include <set>

#include "engine/action/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/armature/Armature.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Scene.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserDataList.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "tests/support/StageTestFixture.h"

namespace {

const char* const kStandby = "AnimatonData/animationconfig/standby.xml";
const char* const kHello = "AnimatonData/animationconfig/chat_hello.xml";

class AnimationLayerTest : public StageTestFixture {
protected:
    AnimationLayer* stage() { return AnimationLayer::GetInstance(); }

    // Opens a chat as the platform interface does: a new chat scene replaces the running one.
    engine::Scene* openChat(int uid1, int uid2) {
        engine::Scene* chat = ChatScene::createScene(uid1, uid2);
        EXPECT_NE(chat, nullptr);
        engine::Director::getInstance()->replaceScene(chat);
        testsupport::stepFrames(1);
        return chat;
    }

    // The avatars standing on the stage, whatever chat they belong to.
    std::vector<BaseArmature*> avatarsOnStage() {
        std::vector<BaseArmature*> found;
        for (engine::Node* child : stage()->getChildren())
            if (auto* avatar = dynamic_cast<BaseArmature*>(child)) found.push_back(avatar);
        return found;
    }

    static size_t runningActions(engine::Node* node) {
        return engine::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node);
    }
};

}  // namespace

TEST_F(AnimationLayerTest, ChatBuildsTwoPairedDressedAvatarsAtTheirPlaces) {
    // The user infos are held at the server until the empty stage has been checked.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::held(kUserInfoPath)));
    engine::Scene* chat = openChat(kGirl, kBoy);
    // The scene shows at once with an empty stage, under its name in the chat layer.
    ASSERT_EQ(chat->getChildren().size(), 1u);
    auto* layer = dynamic_cast<ChatScene*>(chat->getChildren()[0]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getChildByName("animationLayer"), stage());
    EXPECT_EQ(stage()->getLocalZOrder(), 1);
    EXPECT_EQ(stage()->getScale(), 1.0f);
    EXPECT_TRUE(avatarsOnStage().empty());
    ASSERT_TRUE(server->clearFaults());

    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    BaseArmature* first = stage()->getFirstArmature();
    BaseArmature* second = stage()->getSecondArmature();
    const struct {
        BaseArmature* avatar;
        const char* name;
        engine::Vec2 position;
        int z;
        const char* gender;
    } cases[] = {{first, "FirstArmature", {260, 950}, 0, "girl"}, {second, "SecondArmature", {495, 950}, 1, "boy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stage()->getChildByName(c.name), c.avatar);
        EXPECT_EQ(c.avatar->getPosition(), c.position);
        EXPECT_EQ(c.avatar->getScaleX(), 0.6f);
        EXPECT_EQ(c.avatar->getScaleY(), 0.6f);
        EXPECT_EQ(c.avatar->getLocalZOrder(), c.z);
        EXPECT_EQ(c.avatar->getRoleGender(), c.gender);
        EXPECT_EQ(c.avatar->getCombinationConfigPath(), kStandby);
        ASSERT_NE(c.avatar->getArmature(), nullptr);
        EXPECT_EQ(c.avatar->getArmature()->getName(), std::string(c.gender) + "_standby");
    }
    EXPECT_EQ(first->getDouquObject(), second);
    EXPECT_EQ(second->getDouquObject(), first);
    EXPECT_EQ(avatarsOnStage().size(), 2u);
    // The loading chain, in order: user 1's info, then its shows and user 2's info, then user 2's shows.
    const std::vector<testsupport::DevServerRequest> requests = server->requests();
    std::vector<std::string> chain;
    for (const auto& r : requests)
        if (r.path == kUserInfoPath || r.path == kUserShowsPath)
            chain.push_back(r.path +
                            (r.target.find("uid=" + std::to_string(kGirl)) != std::string::npos ? " 1" : " 2"));
    EXPECT_EQ(chain, (std::vector<std::string>{std::string(kUserInfoPath) + " 1", std::string(kUserShowsPath) + " 1",
                                               std::string(kUserInfoPath) + " 2", std::string(kUserShowsPath) + " 2"}));
    // Each show of a user is logged as it is looked at (by the parse and again by the stage).
    EXPECT_EQ(countShown(log, "fid 1 pid 103 isShow 1"), 2u);
    EXPECT_EQ(countShown(log, "fid 4 pid 401 isShow 0"), 2u);
    EXPECT_EQ(first->getSkinData().at("4"), "0") << "a show with the flag 0 is not put on";
}

TEST_F(AnimationLayerTest, PlayingBeforeTheSecondAvatarExistsPlaysNothing) {
    // Both users' info is held, so the first plays come before either avatar exists; then the
    // first user's comes, and the second avatar is still missing once the first stands.
    holdRepliesFor(kUserInfoPath, kGirl);
    holdRepliesFor(kUserInfoPath, kBoy);
    openChat(kGirl, kBoy);
    EXPECT_EQ(stage()->playFirstArmatureAnimation(kHello), 1);
    EXPECT_EQ(stage()->playSecondArmatureAnimation(kHello), 1);
    releaseRepliesFor(kUserInfoPath, kGirl);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stage()->getFirstArmature() != nullptr; }, 30.0));
    ASSERT_EQ(stage()->getSecondArmature(), nullptr);
    EXPECT_EQ(stage()->playSecondArmatureAnimation(kHello), 1);
    BaseArmature* first = stage()->getFirstArmature();
    EXPECT_EQ(first->getCombinationConfigPath(), kStandby) << "a play before the avatar existed left nothing";

    releaseRepliesFor(kUserInfoPath, kBoy);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    BaseArmature* second = stage()->getSecondArmature();
    EXPECT_EQ(second->getCombinationConfigPath(), kStandby);
    testsupport::stepFrames(24);
    EXPECT_EQ(log.count("Play wave"), 0u) << "no script was started by the early plays";
    EXPECT_EQ(runningActions(second), 0u);

    // In a second chat, the first chat's second avatar stands until its replacement comes, but
    // a play for the new chat's second avatar does not reach it.
    holdRepliesFor(kUserInfoPath, kOtherBoy);
    openChat(kOtherGirl, kOtherBoy);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stage()->getFirstArmature() != nullptr; }, 30.0));
    ASSERT_EQ(stage()->getSecondArmature(), nullptr);
    ASSERT_EQ(stage()->getChildByName("SecondArmature"), second);
    stage()->playSecondArmatureAnimation(kHello);
    EXPECT_EQ(second->getCombinationConfigPath(), kStandby);
    EXPECT_EQ(runningActions(second), 0u);
    releaseRepliesFor(kUserInfoPath, kOtherBoy);
    ASSERT_TRUE(waitForChat(kOtherGirl, kOtherBoy));
}

TEST_F(AnimationLayerTest, SecondChatReplacesBothAvatarsAndLeavesNoLinkToTheOldOnes) {
    openChat(kGirl, kBoy);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    BaseArmature* oldFirst = stage()->getFirstArmature();
    BaseArmature* oldSecond = stage()->getSecondArmature();
    // Mid-script: the first avatar's script makes its partner act.
    stage()->playFirstArmatureAnimation(kHello);
    testsupport::stepFrames(40);
    ASSERT_GT(runningActions(oldFirst), 0u);
    // One old avatar is held from outside (as an action or a callback might), one is not.
    oldFirst->retain();
    engine::WeakRef<BaseArmature> oldSecondRef(oldSecond);

    openChat(kOtherGirl, kOtherBoy);
    ASSERT_TRUE(waitForChat(kOtherGirl, kOtherBoy));
    testsupport::stepFrames(48);
    BaseArmature* first = stage()->getFirstArmature();
    BaseArmature* second = stage()->getSecondArmature();
    EXPECT_NE(first, oldFirst);
    EXPECT_EQ(avatarsOnStage(), (std::vector<BaseArmature*>{first, second}));
    EXPECT_EQ(first->getRoleGender(), "girl");
    EXPECT_EQ(second->getRoleGender(), "boy");
    EXPECT_EQ(first->getDouquObject(), second);
    EXPECT_EQ(second->getDouquObject(), first);
    EXPECT_TRUE(oldSecondRef.expired()) << "the old second avatar was released";
    EXPECT_EQ(oldFirst->getParent(), nullptr);
    EXPECT_EQ(oldFirst->getDouquObject(), nullptr) << "the old first avatar keeps no partner";
    EXPECT_EQ(runningActions(oldFirst), 0u) << "its script stopped with it";
    // The new avatars run the new script; the old one's stops did not touch them.
    stage()->playSecondArmatureAnimation(kHello);
    testsupport::stepFrames(24 * 8);
    oldFirst->release();
    testsupport::stepFrames(2);
    EXPECT_EQ(first->getDouquObject(), second);
}

TEST_F(AnimationLayerTest, LateUserInfoOfAnEarlierChatBuildsNothing) {
    // The first chat's first reply is held back until the second chat has begun (the replies
    // come in the order asked, so the second chat's follow it).
    holdRepliesFor(kUserInfoPath, kBoy);
    openChat(kBoy, kGirl);
    openChat(kOtherGirl, kOtherBoy);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return requestsTo(kUserInfoPath, "userid=" + std::to_string(kBoy)) == 1; }, 30.0));
    releaseRepliesFor(kUserInfoPath, kBoy);
    ASSERT_TRUE(waitForChat(kOtherGirl, kOtherBoy));
    testsupport::stepFrames(12);
    EXPECT_EQ(avatarsOnStage().size(), 2u);
    EXPECT_EQ(stage()->getFirstArmature()->getRoleGender(), "girl");
    EXPECT_EQ(stage()->getSecondArmature()->getRoleGender(), "boy");
    // The late reply asked for nothing more: neither the first chat's shows nor its second user.
    EXPECT_EQ(requestsTo(kUserInfoPath, "userid=" + std::to_string(kGirl)), 0u);
    EXPECT_EQ(requestsTo(kUserShowsPath, "uid=" + std::to_string(kBoy)), 0u);
    EXPECT_EQ(requestsTo("/comm/res/105.zip"), 0u) << "nothing of user " << kBoy << " was fetched";
}

TEST_F(AnimationLayerTest, LateShowsOfAnEarlierChatDressNothing) {
    openChat(kGirl, kBoy);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    BaseArmature* oldFirst = stage()->getFirstArmature();
    // The host re-dresses the first avatar with another user's outfit, but the answer only
    // comes once the next chat has begun; meanwhile the old avatar still stands.
    holdRepliesFor(kUserShowsPath, kOtherBoy);
    stage()->updateFirstUserSkinByUid(kOtherBoy);
    // The next chat's first reply, asked for after that answer, is held until it was read.
    holdRepliesFor(kUserInfoPath, kOtherGirl);
    const std::map<std::string, std::string> before = oldFirst->getSkinData();
    openChat(kOtherGirl, kGirl);
    releaseRepliesFor(kUserShowsPath, kOtherBoy);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return UserDataList::GetInstance()->getUserData(kOtherBoy)->getUserShowMap().size() > 0; }, 30.0));
    EXPECT_EQ(stage()->getChildByName("FirstArmature"), oldFirst) << "the reply came before the new chat's avatars";
    EXPECT_EQ(oldFirst->getSkinData(), before);
    // The user data's own line for each show; the stage writes none for an earlier chat.
    EXPECT_EQ(countShown(log, "fid 1 pid 106 isShow 1"), 1u);
    releaseRepliesFor(kUserInfoPath, kOtherGirl);
    ASSERT_TRUE(waitForChat(kOtherGirl, kGirl));
    EXPECT_EQ(requestsTo("/comm/res/106.zip"), 0u) << "no dress of the late outfit was fetched";
    EXPECT_EQ(stage()->getFirstArmature()->getSkinData().at("1"), "110");
}

TEST_F(AnimationLayerTest, WornBackgroundIsNotPutOn) {
    openChat(kBoy, kOtherGirl);
    ASSERT_TRUE(waitForChat(kBoy, kOtherGirl));
    const struct {
        BaseArmature* avatar;
        const char* background;
    } cases[] = {{stage()->getFirstArmature(), "1003"}, {stage()->getSecondArmature(), "1004"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background);
        EXPECT_EQ(c.avatar->getSkinData().count("10"), 0u);
        EXPECT_EQ(c.avatar->getSkinPaths().count("10"), 0u);
        EXPECT_EQ(requestsTo(std::string("/comm/res/") + c.background + ".zip"), 0u);
        EXPECT_EQ(countShown(log, std::string("fid 10 pid ") + c.background + " isShow 1"), 2u);
    }
    // Everything else worn is on, the dress of the second user included.
    EXPECT_EQ(cases[0].avatar->getSkinData().at("8"), "801");
    EXPECT_EQ(cases[1].avatar->getSkinData().at("4"), "402");
    EXPECT_NE(cases[1].avatar->getSkinPaths().at("4"), "0");
}

TEST_F(AnimationLayerTest, SameUserOnBothSidesGivesTwoPairedAvatars) {
    openChat(kGirl, kGirl);
    ASSERT_TRUE(waitForChat(kGirl, kGirl));
    BaseArmature* first = stage()->getFirstArmature();
    BaseArmature* second = stage()->getSecondArmature();
    ASSERT_NE(first, second);
    EXPECT_EQ(avatarsOnStage().size(), 2u);
    EXPECT_EQ(first->getDouquObject(), second);
    EXPECT_EQ(second->getDouquObject(), first);
    EXPECT_EQ(first->getSkinData(), second->getSkinData());
    EXPECT_EQ(first->getSkinPaths(), second->getSkinPaths());
    EXPECT_NE(first->getArmature(), second->getArmature());
    // Both shows requests went out; each dress was fetched once and shared.
    EXPECT_EQ(requestsTo(kUserShowsPath), 2u);
    EXPECT_EQ(requestsTo("/comm/res/103.zip"), 1u);
}

TEST_F(AnimationLayerTest, ChatScriptOfTheContentRunsThroughItsMainSequence) {
    openChat(kGirl, kBoy);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    BaseArmature* first = stage()->getFirstArmature();
    BaseArmature* second = stage()->getSecondArmature();
    testsupport::stepFrames(2);
    ASSERT_EQ(runningActions(first), 0u);
    log.clear();
    stage()->playFirstArmatureAnimation(kHello);
    EXPECT_EQ(first->getCombinationConfigPath(), kHello);
    ASSERT_GT(runningActions(first), 0u);
    // Facing the partner (to the right) comes first.
    testsupport::stepFrames(1);
    EXPECT_EQ(first->getRotation3DY(), 180.0f);
    int frames = 1;
    while (runningActions(first) > 0 && frames < 24 * 30) {
        testsupport::stepFrames(1);
        ++frames;
    }
    ASSERT_LT(frames, 24 * 30) << "the main sequence never ended";
    // Its last animation reports its start on the armature's next update.
    testsupport::stepFrames(2);
    // wave (the wait for it) + the partner's turn + 3 s, so more than 3 s in all.
    EXPECT_GT(frames, 24 * 3);
    EXPECT_EQ(countShown(log, "_START Armature girl_wave  Play wave"), 1u);
    EXPECT_EQ(countShown(log, "_START Armature boy_wave  Play wave"), 1u) << "the partner answered";
    EXPECT_GE(countShown(log, "_START Armature girl_standby  Play standby"), 1u) << "back to standby";
    // The last item turns it to the front again.
    EXPECT_EQ(first->getRotation3DY(), 0.0f);
    EXPECT_EQ(second->getDouquObject(), first);
}

TEST_F(AnimationLayerTest, FailedUserRepliesEndTheWaitWithALine) {
    const struct {
        const char* path;
        size_t avatars;  // standing once the waits ended
        std::vector<std::string> lines;
    } cases[] = {
        // The first user's data fails: no avatar, the second user is never asked.
        {kUserInfoPath, 0, {"chat stage: no data of user " + std::to_string(kGirl) + " (404)"}},
        // Both avatars stand in their default bodies.
        {kUserShowsPath,
         2,
         {"chat stage: no shows of user " + std::to_string(kGirl) + " (404)",
          "chat stage: no shows of user " + std::to_string(kBoy) + " (404)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(server->reset());
        ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus(c.path, 404)));
        log.clear();
        openChat(kGirl, kBoy);
        ASSERT_TRUE(testsupport::waitUntil([&] { return log.count("chat stage: no ") >= c.lines.size(); }, 30.0));
        testsupport::stepFrames(3);
        for (const std::string& line : c.lines) EXPECT_EQ(countShown(log, line), 1u) << line;
        EXPECT_EQ(log.count("chat stage: no "), c.lines.size());
        EXPECT_EQ(requestsTo(kUserInfoPath, "userid=" + std::to_string(kBoy)), c.avatars ? 1u : 0u);
        size_t standing = (stage()->getFirstArmature() ? 1 : 0) + (stage()->getSecondArmature() ? 1 : 0);
        EXPECT_EQ(standing, c.avatars);
        EXPECT_EQ(requestsTo("/comm/res/103.zip"), 0u);
    }
}

TEST_F(AnimationLayerTest, ShowsOfTheCurrentChatAreLoggedAlsoBeforeTheirAvatarExists) {
    // No user info arrives, so the chat never gets an avatar; the host re-dresses anyway.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus(kUserInfoPath, 404)));
    openChat(kGirl, kBoy);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains("chat stage: no data of user"); }, 30.0));
    stage()->updateFirstUserSkinByUid(kOtherBoy);
    stage()->updateSecondUserSkinByUid(kOtherBoy);
    ASSERT_TRUE(testsupport::waitUntil([&] { return countShown(log, "fid 7 pid 705 isShow 1") >= 4; }, 30.0));
    testsupport::stepFrames(3);
    // Per show of each reply: the user data's line and the stage's.
    for (const char* line : {"fid 1 pid 106 isShow 1", "fid 2 pid 210 isShow 1", "fid 7 pid 705 isShow 1"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(countShown(log, line), 4u);
    }
    EXPECT_EQ(stage()->getFirstArmature(), nullptr);
    EXPECT_EQ(stage()->getSecondArmature(), nullptr);
    EXPECT_EQ(requestsTo("/comm/res/106.zip"), 0u) << "nothing to dress";
}
