// The host commands through MKPlatformInterface against a real moreka-devserver: each replaces
// the running scene (or drives the chat stage) as the host asked last.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/app/Director.h"
#include "engine/node/Scene.h"
#include "src/avatar/BaseArmature.h"
#include "src/bridge/MKApplication.h"
#include "src/bridge/MKPlatformInterface.h"
#include "src/bridge/MainScene.h"
#include "src/data/UserDataList.h"
#include "src/resource/DataManager.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "src/zone/MainAnimationController.h"
#include "src/zone/ZoneScene.h"
#include "src/zone/ZoneShow.h"
#include "tests/bridge/BridgeTestFixture.h"
#include "tests/support/ModuleQuiet.h"

namespace {

// The avatars are put on kStandby before each command and the command asks for kHello, so the path
// an avatar holds tells whether it was told to play.
const char* const kStandby = "AnimatonData/animationconfig/standby.xml";
const char* const kHello = "AnimatonData/animationconfig/chat_hello.xml";

// Sends commands as the host would and then looks at three things: the running scene's first
// child, the server's recorded requests and the log. A scene command shows its effect only after a
// frame, so the tests step one before they look.
class MKPlatformInterfaceTest : public BridgeTestFixture {
protected:
    static MKPlatformInterface* platform() { return MKPlatformInterface::GetInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    // The users whose shows were asked for, once `expected` have been (bounded), with whatever
    // else arrived meanwhile.
    std::multiset<int> showsAskedFor(const std::multiset<int>& expected) {
        // A multiset, because the order of the requests does not matter but a user asked for twice
        // must count twice.
        std::multiset<int> asked;
        // The result of the wait is not checked: after a timeout the caller's comparison fails and
        // prints what did arrive.
        testsupport::waitUntil(
            [&] {
                const std::vector<int> uids = showRequests();
                asked = std::multiset<int>(uids.begin(), uids.end());
                // With nothing expected this holds at once, and the quiet wait below is what
                // catches a request that should not have been sent.
                return asked.size() >= expected.size();
            },
            10.0);
        // A request beyond the expected ones would be sent by now: they go out at once.
        EXPECT_TRUE(testsupport::waitUntilQuiet(30));
        // Read again, since requests may have come in after the wait ended.
        const std::vector<int> uids = showRequests();
        return std::multiset<int>(uids.begin(), uids.end());
    }
};

}  // namespace

TEST_F(MKPlatformInterfaceTest, ExitSceneRunsANewEmptySceneAndNeverTheTestMenu) {
    director()->replaceScene(MainScene::createScene());
    testsupport::stepFrames(1);
    // The menu has to be there first, or its absence further down would prove nothing.
    ASSERT_EQ(bridgetest::countNamed(director()->getRunningScene(), "Menu"), 1);

    platform()->exitScene();
    testsupport::stepFrames(1);
    engine::Scene* first = director()->getRunningScene();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getChildren().empty());
    EXPECT_FALSE(MainAnimationController::GetInstance()->isRunning());

    // Again: another new empty scene, and still no menu however long it runs.
    platform()->exitScene();
    // A second's worth of frames at 24 a second, so that anything added to the scene late would be
    // seen.
    testsupport::stepFrames(24);
    EXPECT_NE(director()->getRunningScene(), first);
    EXPECT_TRUE(director()->getRunningScene()->getChildren().empty());
    EXPECT_EQ(bridgetest::countNamed(director()->getRunningScene(), "Menu"), 0);
}

TEST_F(MKPlatformInterfaceTest, EnterChatSceneRunsANewChatSceneAroundTheStage) {
    platform()->enterChatScene(kGirl, kBoy);
    // Without transition: the chat runs from the next frame.
    testsupport::stepFrames(1);
    auto* chat = dynamic_cast<ChatScene*>(runningModuleLayer());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(director()->getRunningScene()->getChildren().size(), 1u);
    // The stage is a single shared instance, so the running chat has to be its parent.
    EXPECT_EQ(AnimationLayer::GetInstance()->getParent(), chat);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));

    // The same two users with places exchanged, so a chat that kept the earlier order would fail
    // the wait below.
    platform()->enterChatScene(kBoy, kGirl);
    testsupport::stepFrames(1);
    auto* again = dynamic_cast<ChatScene*>(runningModuleLayer());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, chat);
    EXPECT_TRUE(waitForChat(kBoy, kGirl));
}

TEST_F(MKPlatformInterfaceTest, ExitSceneThenEnterShopSceneShowsTheDressUpZone) {
    // Leaves an empty scene running, so whatever is found after the next command was put there by
    // the zone.
    platform()->exitScene();
    testsupport::stepFrames(1);
    ASSERT_TRUE(director()->getRunningScene()->getChildren().empty());
    platform()->enterShopScene();
    testsupport::stepFrames(1);
    auto* zone = dynamic_cast<ZoneScene*>(runningModuleLayer());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(director()->getRunningScene()->getChildren().size(), 1u);
    EXPECT_EQ(bridgetest::countNamed(director()->getRunningScene(), "Menu"), 0);
    // The zone's data chain runs to its end: the own user's avatar stands in it.
    EXPECT_TRUE(testsupport::waitUntil([zone] { return zone->getArmature() != nullptr; }, 30.0));
    EXPECT_TRUE(settleRequests());
    // Replies that arrived in the meantime must not have replaced the zone.
    EXPECT_EQ(runningModuleLayer(), zone);
}

TEST_F(MKPlatformInterfaceTest, EnterZoneSceneShowsThatUsersZoneEachTimeANewOne) {
    platform()->enterZoneScene(kBoy);
    testsupport::stepFrames(1);
    auto* show = dynamic_cast<ZoneShow*>(runningModuleLayer());
    ASSERT_NE(show, nullptr);
    // The user is read from the layer itself, so the id passed by the host must have reached it.
    EXPECT_EQ(show->getUid(), kBoy);
    platform()->enterZoneScene(kOtherGirl);
    testsupport::stepFrames(1);
    auto* other = dynamic_cast<ZoneShow*>(runningModuleLayer());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, show);
    EXPECT_EQ(other->getUid(), kOtherGirl);
    // Lets the replies for both zones come in before the test ends, the first zone having been
    // replaced while its requests could still be open.
    EXPECT_TRUE(settleRequests());
}

TEST_F(MKPlatformInterfaceTest, ABaseActionDownloadReportsOneForEachPackageOnceStartUpConnectedTheCallback) {
    MKApplication app;
    // The launch connects the callback that writes the "BaseActionCallback" lines counted below.
    ASSERT_TRUE(app.launch());
    director()->setDrawingEnabled(false);
    const std::string list = bridgetest::readFile(generated() + "server/baseactions.json");
    size_t packages = 0;
    // Counts the packages by their key in the server's list. Each search starts one character past
    // the last hit, so no hit is counted twice.
    for (size_t at = list.find("\"reskey\""); at != std::string::npos; at = list.find("\"reskey\"", at + 1)) ++packages;
    // With no packages the wait below would be over at once and the test would check nothing.
    ASSERT_GT(packages, 0u);
    // Lines from the launch must not count towards this download.
    log.clear();
    platform()->downLoadBaseAction();
    // The text ends before the result, so a 0 counts as well as a 1 and a failed package ends the
    // wait too. The two results are told apart below.
    EXPECT_TRUE(testsupport::waitUntil([&] { return log.count("BaseActionCallback ") >= packages; }, 60.0));
    // Gives a surplus callback time to arrive, which the exact count would then show.
    EXPECT_TRUE(settleRequests());
    EXPECT_EQ(countShown(log, "BaseActionCallback 1"), packages);
    EXPECT_EQ(countShown(log, "BaseActionCallback 0"), 0u);
}

TEST_F(MKPlatformInterfaceTest, InitMKEngineSetsTheOwnUserAndHidesTheRunningScene) {
    // initMKEngine hides the scene that is running, so there has to be one.
    director()->replaceScene(MainScene::createScene());
    testsupport::stepFrames(1);
    platform()->initMKEngine(42);
    EXPECT_EQ(UserDataList::GetInstance()->getMyUserId(), 42);
    EXPECT_FALSE(director()->getRunningScene()->isVisible());
    platform()->setSceneVisble(true);
    EXPECT_TRUE(director()->getRunningScene()->isVisible());
}

TEST_F(MKPlatformInterfaceTest, SetSceneVisbleWithoutARunningSceneDoesNothing) {
    // Ending the director leaves it without a running scene, as the next line confirms.
    director()->end();
    ASSERT_EQ(director()->getRunningScene(), nullptr);
    // A scene asked for but not started yet is not the running one.
    engine::Scene* next = engine::Scene::create();
    director()->replaceScene(next);
    // Neither this call nor initMKEngine may hide the scene that is waiting; it has to be visible
    // when it starts. The user is set all the same.
    platform()->setSceneVisble(false);
    platform()->initMKEngine(7);
    EXPECT_EQ(UserDataList::GetInstance()->getMyUserId(), 7);
    testsupport::stepFrames(1);
    ASSERT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(next->isVisible());
}

TEST_F(MKPlatformInterfaceTest, PlayChatAnimatiomPlaysByTypeAndRedressesEachGivenUser) {
    platform()->enterChatScene(kGirl, kBoy);
    testsupport::stepFrames(1);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    AnimationLayer* stage = AnimationLayer::GetInstance();
    BaseArmature* first = stage->getFirstArmature();
    BaseArmature* second = stage->getSecondArmature();

    // One command and what it should lead to. The type decides who plays: 1 the first avatar, 2
    // the second, 0, 3 and -1 neither. The ids decide who is dressed again, and a 0 leaves that
    // avatar as it is. The two work independently, so a command can do either, both or nothing.
    struct Case {
        const char* name;
        int type, uid1, uid2;
        bool firstPlays, secondPlays;
        std::multiset<int> redressed;
    };
    const Case cases[] = {
        {"type 0 only re-dresses", 0, kGirl, kBoy, false, false, {kGirl, kBoy}},
        {"both ids 0 only plays, type 1 on the first", 1, 0, 0, true, false, {}},
        {"type 2 plays on the second", 2, 0, 0, false, true, {}},
        {"type 3 plays nothing", 3, 0, 0, false, false, {}},
        {"-1 plays nothing", -1, 0, 0, false, false, {}},
        {"uid1 0 re-dresses only the second", 2, 0, kBoy, false, true, {kBoy}},
        {"uid2 0 re-dresses only the first", 1, kGirl, 0, true, false, {kGirl}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both avatars go back to standby, so a kHello found below comes from this case and not
        // from an earlier one.
        stage->playFirstArmatureAnimation(kStandby);
        stage->playSecondArmatureAnimation(kStandby);
        // Clears what the last case and the waiting for the chat sent, so only this command's
        // requests are counted.
        ASSERT_TRUE(server->clearRequests());
        platform()->playChatAnimatiom(kHello, c.type, c.uid1, c.uid2);
        // Looked at with no frame in between: the animation changes within the call and does not
        // wait for the replies that bring the clothes.
        EXPECT_EQ(first->getCombinationConfigPath(), c.firstPlays ? kHello : kStandby);
        EXPECT_EQ(second->getCombinationConfigPath(), c.secondPlays ? kHello : kStandby);
        EXPECT_EQ(showsAskedFor(c.redressed), c.redressed);
        // The same avatars stay, dressed again as their users.
        EXPECT_TRUE(waitForChat(kGirl, kBoy));
        // The pointers are compared because dressing an avatar again must change the one on stage,
        // not put a new one there.
        EXPECT_EQ(stage->getFirstArmature(), first);
        EXPECT_EQ(stage->getSecondArmature(), second);
        testsupport::stepFrames(12);
    }
}

TEST_F(MKPlatformInterfaceTest, ManyHostCommandsInAnyOrderEndWithTheLastCommandsScene) {
    // Besides the fixture's four users there are ids 0 and 777, and besides the real animations a
    // file name that does not exist, so the commands also meet input they cannot serve.
    const int users[] = {kGirl, kBoy, kOtherGirl, kOtherBoy, 0, 777};
    const char* const configs[] = {kHello, kStandby, "AnimatonData/animationconfig/chat_jump.xml",
                                   "AnimatonData/animationconfig/no_such.xml", ""};
    // The fixed seed makes a failing run repeat with the same commands.
    std::mt19937 random(24);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Follows the last command that replaces the scene; the others leave it alone. None means that
    // no such command has come yet, which the check after the loop rules out.
    enum class Expect { None, Chat, Empty, Show, Zone } expect = Expect::None;
    // What the running scene's visibility should be. A new scene starts visible, so each scene
    // command sets this back to true, whatever was hidden before.
    bool visible = true;
    std::vector<int> commandCounts(8, 0);
    for (int i = 0; i < 200; ++i) {
        const int command = pick(8);
        ++commandCounts[size_t(command)];
        switch (command) {
            case 0:
                platform()->enterChatScene(users[pick(6)], users[pick(6)]);
                expect = Expect::Chat;
                visible = true;
                break;
            case 1:
                platform()->exitScene();
                expect = Expect::Empty;
                visible = true;
                break;
            // May come while no chat is running, and must leave both the scene and its visibility
            // as they are. The types drawn are 0 to 3.
            case 2: platform()->playChatAnimatiom(configs[pick(5)], pick(4), users[pick(6)], users[pick(6)]); break;
            case 3:
                visible = pick(2) == 0;
                // Visibility is the running scene's: a scene asked for this frame is not running yet.
                testsupport::stepFrames(1);
                platform()->setSceneVisble(visible);
                break;
            case 4:
                // For the same reason as in case 3: the scene that initMKEngine hides has to be
                // running already.
                testsupport::stepFrames(1);
                platform()->initMKEngine(kGirl);
                // initMKEngine hides the running scene as part of its work.
                visible = false;
                break;
            case 5:
                platform()->enterZoneScene(users[pick(6)]);
                expect = Expect::Show;
                visible = true;
                break;
            case 6: platform()->downLoadBaseAction(); break;
            default:
                platform()->enterShopScene();
                expect = Expect::Zone;
                visible = true;
                break;
        }
        // One to three frames, so each scene that was asked for gets to run before the next
        // command.
        testsupport::stepFrames(1 + pick(3));
        // Replies and downloads arrive between commands now and then.
        if (pick(8) == 0) testsupport::waitUntil([] { return false; }, 0.02);
    }
    // 200 draws over 8 commands make about 25 each, so more than 10 is a modest demand.
    for (int n : commandCounts) EXPECT_GT(n, 10) << "the seeded order covers every command";
    testsupport::stepFrames(1);
    ASSERT_NE(expect, Expect::None);
    engine::Scene* running = director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    switch (expect) {
        case Expect::Chat: EXPECT_NE(dynamic_cast<ChatScene*>(runningModuleLayer()), nullptr); break;
        case Expect::Show: EXPECT_NE(dynamic_cast<ZoneShow*>(runningModuleLayer()), nullptr); break;
        case Expect::Zone: EXPECT_NE(dynamic_cast<ZoneScene*>(runningModuleLayer()), nullptr); break;
        default: EXPECT_TRUE(running->getChildren().empty()); break;
    }
    if (expect != Expect::Empty) {
        EXPECT_EQ(running->getChildren().size(), 1u);
    }
    // Holds the visibility worked out along the way against the real one, whichever command set it
    // last.
    EXPECT_EQ(running->isVisible(), visible);
    // Only case 4 sets the user, always to kGirl, and the counts above show that it ran.
    EXPECT_EQ(UserDataList::GetInstance()->getMyUserId(), kGirl);
    // What the commands sent is all answered, and the last command's scene still runs.
    EXPECT_TRUE(settleRequests());
    testsupport::stepFrames(24);
    // Late replies and a second of further frames must not bring back an earlier scene.
    EXPECT_EQ(director()->getRunningScene(), running);
}

TEST_F(MKPlatformInterfaceTest, ASceneThatCannotBeBuiltWritesOneLineAndTheRunningSceneStays) {
    platform()->exitScene();
    testsupport::stepFrames(1);
    engine::Scene* running = director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    testsupport::LogCapture log;
    for (const char* what : {"enterZoneScene", "enterShopScene", "enterChatScene", "exitScene"}) {
        SCOPED_TRACE(what);
        // Handing in null directly stands for a scene that failed to build, so no command has to
        // be made to fail. The name passed along ends up in the log line, which is why each round
        // looks for its own text.
        EXPECT_FALSE(MKPlatformInterface::replaceWith(nullptr, what));
        EXPECT_EQ(log.count(std::string("MKPlatformInterface::") + what +
                            ": the scene could not be built; the running scene stays"),
                  1u);
        // A replacement would take effect on the next frame, so frames have to pass before the
        // scene can be said to have stayed.
        testsupport::stepFrames(2);
        EXPECT_EQ(director()->getRunningScene(), running);
    }
    // A scene that was built replaces the running one from the next frame, as ever.
    engine::Scene* next = engine::Scene::create();
    // After four refusals a real scene is still accepted, so a failed attempt leaves nothing
    // behind that blocks the next.
    EXPECT_TRUE(MKPlatformInterface::replaceWith(next, "exitScene"));
    testsupport::stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), next);
}
