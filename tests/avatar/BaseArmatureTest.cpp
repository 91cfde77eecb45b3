/*
 * Exercises an avatar from creation to drawn pixels: its armature, the packages it wears, its
 * frame events, configured actions and edit overlay. The dressing tests mostly write packages,
 * start a local server, record the packages, add an avatar to the scene and play an animation so
 * that there are bones to dress. They then call setRoleSkinByType and let frames run, because a
 * downloaded package is worn and answered on a frame and not inside the call. Results are read
 * from two tables, one of what is chosen and one of the folders worn, and from the picture each
 * bone shows, the log and rendered images. Time advances with stepped frames, 24 to the second, so
 * the expected positions and alphas follow from frame counts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/app/Director.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/node/DrawNode.h"
#include "engine/node/RenderTexture.h"
#include "engine/render/Image.h"
#include "src/animation/AnimationConfigData.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "tests/avatar/AvatarTestFixture.h"
#include "tests/avatar/FileOpenWatch.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/RenderTestUtil.h"

using namespace avatartest;
using MKItemData::MKItemDataManager;

namespace {

// The answers a skin callback received.
struct Answers {
    // Grows by one entry per callback, so a test can check how many answers came and with what
    // result: 1 for a dress that is ready, 0 for one that is not recorded.
    std::vector<int> values;
};
// The callback shares ownership of the answers, so one that outlives the requesting scope still
// writes to a live object. Several requests may share one Answers; the entries then tell how many
// were answered, not which.
BaseArmature::SkinCallback into(const std::shared_ptr<Answers>& answers) {
    return [answers](int v) { answers->values.push_back(v); };
}

// In these lists the last field pairs a bone with the picture it shows, so the clothes bone is
// expected to show the package's folder followed by /shirt.png.
const std::vector<TestPart> kClothes = {{"", "", "0", "0", {{"clothes", "shirt.png"}}}};
const std::vector<TestPart> kTrousers = {{"", "", "0", "0", {{"trousers", "jeans.png"}}}};
// Over the clothes' bone too; the trousers' bone stays bare under it.
const std::vector<TestPart> kDress = {{"", "", "0", "0", {{"dress", "gown.png"}, {"clothes", "bodice.png"}}}};
const std::vector<TestPart> kShoes = {{"", "", "0", "0", {{"shoe", "boot.png"}}}};
const std::vector<TestPart> kHair = {{"", "", "0", "0", {{"hair", "hair.png"}}}};

class BaseArmatureTest : public AvatarTestFixture {
protected:
    // Waits for the answers a test is counting on.
    bool waitFor(const std::shared_ptr<Answers>& answers, size_t count) {
        // At least count answers end the wait, so a surplus one cannot stall it; tests that care
        // about the exact number compare the values afterwards. Callers assert the result, which
        // stops a test before it relies on an answer that did not come.
        return testsupport::waitUntil([&] { return answers->values.size() >= count; });
    }
};

}  // namespace

TEST_F(BaseArmatureTest, NewAvatarHasItsTablesAndNoArmature) {
    BaseArmature* avatar = addAvatar("boy");
    std::map<std::string, std::string> chosen;
    // The choices start with the keys "1" to "9", each at "0" for nothing chosen. The default body
    // and underclothes are not among them.
    for (int fid = 1; fid <= 9; ++fid) chosen[std::to_string(fid)] = "0";
    EXPECT_EQ(avatar->getSkinData(), chosen);
    const std::map<std::string, std::string> worn = {
        {"body", "AnimatonData/DefaultSkin/default_body_boy"},
        {"underclothes", "AnimatonData/DefaultSkin/default_underclothes_boy"}};
    // An exact comparison: a slot that was not dressed yet has no entry among the worn folders,
    // which differs from the "0" left after something is taken off. Reading such a slot with at()
    // would throw.
    EXPECT_EQ(avatar->getSkinPaths(), worn);
    EXPECT_EQ(avatar->getRoleGender(), "boy");
    EXPECT_EQ(avatar->getArmature(), nullptr);
    EXPECT_EQ(avatar->getEditFrame(), nullptr);
    EXPECT_FALSE(avatar->getEnableEditState());
    EXPECT_EQ(avatar->getEditOperation(), 1);
}

TEST_F(BaseArmatureTest, PlayingBuildsTheGendersArmatureDressesItAndLogsItsMovementEvents) {
    BaseArmature* avatar = addAvatar();
    std::vector<int> events;
    // Events are kept as plain numbers in arrival order; the START and COMPLETE seen in the log
    // are the 0 and 1 expected below.
    avatar->playAnimation("stand", -1, 0, [&](engine::MovementEventType t) { events.push_back(int(t)); });
    ASSERT_NE(avatar->getArmature(), nullptr);
    EXPECT_EQ(avatar->getArmature()->getName(), "girl_stand");
    EXPECT_EQ(avatar->getArmature()->getParent(), avatar);
    EXPECT_EQ(avatar->getArmature()->getPosition(), engine::Vec2(0, 0));
    // Playing alone is enough to dress the new armature: the two default folders from the worn
    // table reach its bones without any call to set a skin.
    EXPECT_EQ(shown(avatar, "body"), "AnimatonData/DefaultSkin/default_body_girl/body.png");
    EXPECT_EQ(shown(avatar, "underclothes"), "AnimatonData/DefaultSkin/default_underclothes_girl/under.png");
    // No dress worn: the dress step asks for the empty folder and says so.
    EXPECT_TRUE(log.contains("Moreka log addDataFromItemID 30 : cann't find Item res"));

    testsupport::stepFrames(30);
    EXPECT_EQ(countShown(log, "_START Armature girl_stand  Play stand"), 1u);
    EXPECT_EQ(countShown(log, "_COMPLETE Armature girl_stand  Play stand"), 1u);
    EXPECT_EQ(events, (std::vector<int>{0, 1}));

    // Another animation replaces the armature; a missing export leaves none.
    avatar->playAnimation("wave", -1, -1, nullptr);
    EXPECT_EQ(avatar->getArmature()->getName(), "girl_wave");
    // Cleared so that the count below covers the missing export alone and nothing logged by the
    // two earlier animations.
    log.clear();
    avatar->playAnimation("fly", -1, -1, nullptr);
    EXPECT_EQ(avatar->getArmature(), nullptr);
    EXPECT_EQ(countShown(log, "AnimatonData/exportjson/girl_fly/girl_fly.ExportJson"), 1u);
    // A null getArmature() would not show an old armature left in the scene and still drawn, so
    // the children are searched as well.
    for (engine::Node* child : avatar->getChildren()) EXPECT_EQ(dynamic_cast<engine::Armature*>(child), nullptr);
}

TEST_F(BaseArmatureTest, AnExportWithoutItsAtlasStillBuilds) {
    const std::string base = app.path() + "AnimatonData/exportjson/girl_stand/";
    // Asserting the removal proves that the atlas was there; with a wrong path the test would
    // build from complete files and prove nothing.
    ASSERT_EQ(std::remove((base + "girl_stand0.png").c_str()), 0);
    BaseArmature* avatar = addAvatar();
    EXPECT_EQ(avatar->createArmature("stand"), 1);
    EXPECT_NE(avatar->getArmature(), nullptr);
}

// Follows the clothes bone through three states: shirt.png, then bodice.png from the dress, then
// shirt.png again. The choice of clothes survives in one table while the worn folder in the other
// goes to "0" and back.
TEST_F(BaseArmatureTest, DressOverClothesAndBack) {
    servePackage("21", "clothes", kClothes, kRed);
    servePackage("31", "trousers", kTrousers, kBlue);
    servePackage("41", "dress", kDress, kGreen);
    startServer();
    recordPackages();
    BaseArmature* avatar = addAvatar();
    avatar->playAnimation("stand", -1, -1, nullptr);
    auto answers = std::make_shared<Answers>();
    avatar->setRoleSkinByType("2", "21", into(answers));
    avatar->setRoleSkinByType("3", "31", into(answers));
    // Both answers are 1, so the check below holds whichever download finishes first.
    ASSERT_TRUE(waitFor(answers, 2));
    EXPECT_EQ(answers->values, (std::vector<int>{1, 1}));
    EXPECT_EQ(avatar->getSkinPaths().at("2"), packagePath("21"));
    EXPECT_EQ(shown(avatar, "clothes"), packagePath("21") + "/shirt.png");
    EXPECT_EQ(shown(avatar, "trousers"), packagePath("31") + "/jeans.png");

    avatar->setRoleSkinByType("4", "41", into(answers));
    // The choice is stored within the call, before the package has arrived; the worn folders are
    // checked after the third answer.
    EXPECT_EQ(avatar->getSkinData().at("4"), "41");
    ASSERT_TRUE(waitFor(answers, 3));
    EXPECT_EQ(avatar->getSkinPaths().at("2"), "0");
    EXPECT_EQ(avatar->getSkinPaths().at("3"), "0");
    EXPECT_EQ(avatar->getSkinPaths().at("4"), packagePath("41"));
    EXPECT_EQ(shown(avatar, "dress"), packagePath("41") + "/gown.png");
    EXPECT_EQ(shown(avatar, "clothes"), packagePath("41") + "/bodice.png");
    // The dress package has no picture for the trousers bone, so that bone goes bare, while the
    // clothes bone is taken over by the bodice.
    EXPECT_EQ(shown(avatar, "trousers"), "");
    // The chosen clothes stay chosen under the dress.
    EXPECT_EQ(avatar->getSkinData().at("2"), "21");

    // Taking the dress off asks for the clothes and trousers again (current now: at once).
    avatar->setRoleSkinByType("4", "0", into(answers));
    EXPECT_EQ(answers->values.size(), 3u);  // this branch calls no callback
    EXPECT_EQ(avatar->getSkinPaths().at("4"), "0");
    EXPECT_EQ(avatar->getSkinPaths().at("2"), packagePath("21"));
    EXPECT_EQ(avatar->getSkinPaths().at("3"), packagePath("31"));
    EXPECT_EQ(shown(avatar, "dress"), "");
    EXPECT_EQ(shown(avatar, "clothes"), packagePath("21") + "/shirt.png");
    EXPECT_EQ(shown(avatar, "trousers"), packagePath("31") + "/jeans.png");
    // Still one request after the clothes were put on twice: the second time they came from the
    // copy on disk.
    EXPECT_EQ(requestsFor("/res/21.zip"), 1u);
}

TEST_F(BaseArmatureTest, ClothesWhileADressIsChosenDownloadButChangeNothing) {
    servePackage("41", "dress", kDress, kGreen);
    servePackage("22", "clothes", kClothes, kRed);
    startServer();
    recordPackages();
    BaseArmature* avatar = addAvatar();
    avatar->playAnimation("stand", -1, -1, nullptr);
    auto answers = std::make_shared<Answers>();
    avatar->setRoleSkinByType("4", "41", into(answers));
    ASSERT_TRUE(waitFor(answers, 1));
    avatar->setRoleSkinByType("2", "22", into(answers));
    ASSERT_TRUE(waitFor(answers, 2));
    EXPECT_EQ(answers->values, (std::vector<int>{1, 1}));
    // The answer 1 means that the package is ready, not that it is worn. With dress "41" chosen,
    // slot "2" stays at "0" and the bone keeps the bodice.
    EXPECT_EQ(avatar->getSkinPaths().at("2"), "0");
    EXPECT_EQ(shown(avatar, "clothes"), packagePath("41") + "/bodice.png");
    EXPECT_EQ(requestsFor("/res/22.zip"), 1u);
}

TEST_F(BaseArmatureTest, ShoesComeOffAtOnceAndUnknownDressesAnswerZero) {
    servePackage("61", "shoe", kShoes, kYellow);
    startServer();
    recordPackages();
    BaseArmature* avatar = addAvatar();
    avatar->playAnimation("stand", -1, -1, nullptr);
    auto answers = std::make_shared<Answers>();
    avatar->setRoleSkinByType("6", "61", into(answers));
    ASSERT_TRUE(waitFor(answers, 1));
    ASSERT_EQ(shown(avatar, "shoe"), packagePath("61") + "/boot.png");

    avatar->setRoleSkinByType("6", "0", into(answers));
    // Taking shoes off with "0" works within the call and gives no answer, so the count stays at
    // the one from putting them on. A caller must not wait for a callback here.
    EXPECT_EQ(answers->values.size(), 1u);
    EXPECT_EQ(avatar->getSkinPaths().at("6"), "0");
    EXPECT_EQ(shown(avatar, "shoe"), "");

    // Not recorded: answered at once with 0, nothing changes but the choice.
    avatar->setRoleSkinByType("1", "999", into(answers));
    EXPECT_EQ(answers->values, (std::vector<int>{1, 0}));
    EXPECT_EQ(avatar->getSkinData().at("1"), "999");
    // Slot "1" was never dressed, so it must have no entry at all; a "0" here would mean that the
    // failed request had touched the worn folders.
    EXPECT_EQ(avatar->getSkinPaths().count("1"), 0u);
}

TEST_F(BaseArmatureTest, ASlowerDownloadNeverOverridesALaterChoice) {
    servePackage("11", "hair", kHair, kRed);
    servePackage("12", "hair", kHair, kBlue);
    startServer();
    recordPackages();
    // Holding the first package back by 600 ms makes its answer come after the one for the later
    // choice, the order in which a late arrival could overwrite the newer hair.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/11.zip", 600)));
    BaseArmature* avatar = addAvatar();
    avatar->playAnimation("stand", -1, -1, nullptr);
    auto first = std::make_shared<Answers>();
    auto second = std::make_shared<Answers>();
    avatar->setRoleSkinByType("1", "11", into(first));
    avatar->setRoleSkinByType("1", "12", into(second));
    ASSERT_TRUE(waitFor(second, 1));
    // This wait matters as much as the one before it: until the slow package has arrived, the
    // checks below would pass even if it were about to replace the hair.
    ASSERT_TRUE(waitFor(first, 1));
    // Both callers hear that their dress is ready; the later choice is worn.
    EXPECT_EQ(first->values, std::vector<int>{1});
    EXPECT_EQ(second->values, std::vector<int>{1});
    EXPECT_EQ(avatar->getSkinPaths().at("1"), packagePath("12"));
    EXPECT_EQ(shown(avatar, "hair"), packagePath("12") + "/hair.png");
}

TEST_F(BaseArmatureTest, UndressingKeepsTheDefaultBodyAndUnderclothes) {
    servePackage("11", "hair", kHair, kRed);
    servePackage("41", "dress", kDress, kGreen);
    startServer();
    recordPackages();
    BaseArmature* avatar = addAvatar();
    avatar->playAnimation("stand", -1, -1, nullptr);
    auto answers = std::make_shared<Answers>();
    // Chooses hair and dress together, with no callback for either. The call after it names the
    // hair again just to get an answer to wait for.
    avatar->setSkindata({{"1", "11"}, {"4", "41"}});
    avatar->setRoleSkinByType("1", "11", into(answers));
    ASSERT_TRUE(waitFor(answers, 1));
    // The dress has no callback here, so its worn folder is polled. The count comes first because
    // at() throws while slot "4" has no entry, and "0" would mean an empty slot.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return avatar->getSkinPaths().count("4") && avatar->getSkinPaths().at("4") != "0"; }));

    avatar->undressAllSkin();
    for (const auto& [fid, pid] : avatar->getSkinData()) EXPECT_EQ(pid, "0") << fid;
    // Undressing must not reset the defaults by adding them to the choices as "0"; they belong to
    // the worn table alone.
    EXPECT_EQ(avatar->getSkinData().count("body"), 0u);
    EXPECT_EQ(avatar->getSkinPaths().at("1"), "0");
    EXPECT_EQ(avatar->getSkinPaths().at("4"), "0");
    EXPECT_EQ(avatar->getSkinPaths().at("body"), "AnimatonData/DefaultSkin/default_body_girl");
    EXPECT_EQ(shown(avatar, "hair"), "");
    EXPECT_EQ(shown(avatar, "dress"), "");
    // The next armature still wears the body.
    avatar->playAnimation("wave", -1, -1, nullptr);
    EXPECT_EQ(shown(avatar, "body"), "AnimatonData/DefaultSkin/default_body_girl/body.png");
    EXPECT_EQ(shown(avatar, "underclothes"), "AnimatonData/DefaultSkin/default_underclothes_girl/under.png");
}

TEST_F(BaseArmatureTest, AnAnswerNeverReachesAReleasedAvatar) {
    servePackage("41", "dress", kDress, kGreen);
    startServer();
    recordPackages();
    // The 300 ms delay keeps the download under way while the avatar is removed; a quick answer
    // could otherwise arrive before the release and the case would not be tested.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/41.zip", 300)));
    BaseArmature* avatar = addAvatar();
    auto answers = std::make_shared<Answers>();
    avatar->setRoleSkinByType("4", "41", into(answers));
    // The child named after the package exists while the request is pending, which confirms that
    // there is something left to answer when the avatar goes.
    EXPECT_NE(avatar->getChildByName("ID41"), nullptr);
    avatar->removeFromParent();  // released: the scene held it alone
    // The avatar pointer must not be used from here on. The workers finish first and two frames
    // follow, because answers are delivered on frames; an empty list before that would prove
    // nothing.
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_TRUE(answers->values.empty());
}

TEST_F(BaseArmatureTest, FrameEventsShowTheItemArmaturesOfTheirVariant) {
    const std::string folder = app.path() + "hands";
    std::vector<TestPart> parts;
    // Three bones carry the same item armature and differ in their prefix. The event number picks
    // the one shown: -1 the z_ bone, 0 the b_ bone and 1 the c_ bone.
    for (const char* bone : {"z_interface_righthand", "c_interface_righthand", "b_interface_righthand"})
        parts.push_back({bone, "sword.ExportJson", "0", "0", {}});
    ASSERT_TRUE(writeItem(folder, "interface_righthand", parts, kRed));
    ASSERT_TRUE(writeItemArmature(folder, "sword", kYellow));
    BaseArmature* avatar = addAvatar();
    avatar->playAnimation("stand", -1, -1, nullptr);
    // Dresses straight from a folder, without a package, record or server. The slot it fills is
    // named by the item written above, interface_righthand.
    avatar->changeSkinByResPath(folder);
    EXPECT_EQ(avatar->getSkinPaths().at("interface_righthand"), folder);
    // Looks the item up through the avatar's current armature at each call, so the same helpers
    // still work after "wave" has replaced the armature and the items on it.
    auto item = [&](const char* bone) { return MKItemDataManager::findInterfaceArmature(avatar->getArmature(), bone); };
    auto visible = [&] {
        return std::vector<bool>{item("z_interface_righthand")->isVisible(), item("c_interface_righthand")->isVisible(),
                                 item("b_interface_righthand")->isVisible()};
    };
    // Checked before visible() is first used, since that helper dereferences what it finds.
    ASSERT_NE(item("z_interface_righthand"), nullptr);

    avatar->onFrameEvent(nullptr, "evt_-1", 0, 0);
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
    // Visibility would look the same if an ignored event dressed the avatar again, so the
    // armature's address is kept and compared too.
    engine::Armature* before = item("c_interface_righthand");
    for (const char* ignored : {"evt_5", "evt", "evt_"}) {
        // evt_ reads 0 but is only four characters long.
        avatar->onFrameEvent(nullptr, ignored, 0, 0);
        EXPECT_EQ(item("c_interface_righthand"), before) << ignored << " re-applied the skins";
        EXPECT_EQ(visible(), (std::vector<bool>{true, false, false})) << ignored;
    }
    avatar->onFrameEvent(nullptr, "evt_0", 0, 0);
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));

    // The armature's own events arrive the same way: "wave" raises "evt_1" at frame 2.
    avatar->playAnimation("wave", -1, -1, nullptr);
    // Four frames are enough to pass the event at frame 2. Its number 1 moves visibility to the c_
    // bone without a direct call to onFrameEvent.
    testsupport::stepFrames(4);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
}

TEST_F(BaseArmatureTest, CombinationAnimationsRunTheirMainSequenceTimesThenTheCallback) {
    ASSERT_TRUE(
        writeText(app.path() + "steps.xml",
                  "<data><mainSequnce><parameter par=\"1\"/></mainSequnce><actions><item id=\"1\" type=\"moveBy\" "
                  "name=\"step\"><parameter par=\"0.5\"/><parameter par=\"10\"/><parameter par=\"0\"/></item>"
                  "</actions></data>"));
    // The one step moves by 10 in half a second. Three times gives 30 and once gives 10; zero
    // times also gives 10, so a count of 0 still runs the sequence once.
    struct Case {
        int times;
        float x;
    } cases[] = {{3, 30}, {1, 10}, {0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        BaseArmature* avatar = addAvatar();
        avatar->setCombinationAnimation("steps.xml");
        EXPECT_EQ(avatar->getCombinationConfigPath(), "steps.xml");
        ASSERT_TRUE(avatar->isExistAnimation());
        int called = 0;
        avatar->playCombinationAnimation(c.times, [&] { ++called; });
        // 72 frames are three seconds, while the longest case needs 3 times 0.5, or 1.5 seconds.
        // The spare time would reveal an extra repetition or a second callback.
        testsupport::stepFrames(24 * 3);
        EXPECT_FLOAT_EQ(avatar->getPositionX(), c.x);
        // The callback belongs to the whole run: three repetitions still call it once.
        EXPECT_EQ(called, 1);
        avatar->removeFromParent();
    }
    // Without a configuration nothing runs.
    BaseArmature* avatar = addAvatar();
    avatar->setCombinationAnimation("missing.xml");
    EXPECT_TRUE(log.contains("missing.xml"));
    EXPECT_FALSE(avatar->isExistAnimation());
    // Without a configuration the null callback is accepted too, and no action is left running on
    // the avatar.
    avatar->playCombinationAnimation(2, nullptr);
    EXPECT_EQ(avatar->getNumberOfRunningActions(), 0u);
}

TEST_F(BaseArmatureTest, StandbyPlaysItsConfigurationAndFeedBackRunsTheListedItems) {
    BaseArmature* avatar = addAvatar();
    avatar->playStandyAnimation();
    EXPECT_EQ(avatar->getCombinationConfigPath(), "AnimatonData/animationconfig/standby.xml");
    testsupport::stepFrames(2);
    ASSERT_NE(avatar->getArmature(), nullptr);
    EXPECT_EQ(avatar->getArmature()->getName(), "girl_stand");

    AnimationConfigData* config = avatar->getAnimationConfigData();
    ASSERT_NE(config, nullptr);
    ActionParameter empty;
    // A call that lists no items and a call without a configuration must both be harmless; the
    // count after them covers the two together.
    avatar->feedBack(empty, config);
    avatar->feedBack(empty, nullptr);
    EXPECT_EQ(avatar->getNumberOfRunningActions(), 0u);

    // A partner's call with listed items: the avatar acts them out in the list's order, ids
    // without an item doing nothing.
    AnimationConfigData partners;
    ASSERT_TRUE(partners.loadConfigText(
        "<data><actions><item id=\"1\" type=\"moveBy\" name=\"\"><parameter par=\"1\"/><parameter par=\"10\"/>"
        "<parameter par=\"0\"/></item><item id=\"2\" type=\"moveTo\" name=\"\"><parameter par=\"1\"/>"
        "<parameter par=\"0\"/><parameter par=\"50\"/></item></actions></data>",
        "partner's items"));
    ActionParameter call;
    call.id = 3;
    call.type = "douquCallFuncND";
    // Item 2 moves to (0, 50), 9 does not exist and 1 moves by (10, 0), one second each. From
    // (100, 100) that gives (0, 50) after 24 frames and (10, 50) after 48. In id order the first
    // stop would be (110, 100), and a pause for id 9 would make the second stop late.
    call.parameters = {"2", "9", "1"};
    avatar->setPosition(100, 100);
    avatar->feedBack(call, &partners);
    testsupport::stepFrames(24);
    EXPECT_FLOAT_EQ(avatar->getPositionX(), 0);
    EXPECT_FLOAT_EQ(avatar->getPositionY(), 50);
    testsupport::stepFrames(24);
    EXPECT_FLOAT_EQ(avatar->getPositionX(), 10);
    EXPECT_FLOAT_EQ(avatar->getPositionY(), 50);
}

TEST_F(BaseArmatureTest, EditOverlayIsOffByDefaultAndItsHandlesMoveScaleAndRotate) {
    BaseArmature* avatar = addAvatar();
    avatar->setPosition(300, 300);
    avatar->playAnimation("stand", -1, -1, nullptr);
    engine::DrawNode* frame = avatar->getEditFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(avatar->getEnableEditState());
    EXPECT_FALSE(frame->isVisible());
    const engine::Size size = avatar->getArmature()->getContentSize();
    // A width of zero would put the handles on top of each other and make the expected scale and
    // rotation meaningless.
    ASSERT_GT(size.width, 0);
    EXPECT_EQ(frame->getContentSize(), size);
    EXPECT_EQ(frame->getAnchorPoint(), engine::Vec2(0.5f, 0));
    struct Handle {
        const char* name;
        // Positions are in the overlay's own space: the middle, the upper right corner, and 100
        // beyond that corner both ways.
        engine::Vec2 at;
    } handles[] = {{"centerPoint", engine::Vec2(size.width / 2, size.height / 2)},
                   {"scalePoint", engine::Vec2(size.width, size.height)},
                   {"rotatePoint", engine::Vec2(size.width + 100, size.height + 100)}};
    for (const Handle& h : handles) {
        engine::Node* square = frame->getChildByName(h.name);
        ASSERT_NE(square, nullptr) << h.name;
        EXPECT_EQ(square->getPosition(), h.at) << h.name;
        EXPECT_EQ(square->getContentSize(), engine::Size(50, 50)) << h.name;
    }

    engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
    auto drag = [&](const char* handle, engine::Vec2 by) {
        engine::Node* square = frame->getChildByName(handle);
        // Touches are given in world space, so the square's place is converted anew for each drag;
        // moving or scaling the avatar carries the handles with it.
        engine::Vec2 start = frame->convertToWorldSpace(square->getPosition());
        touches->injectTouch(engine::EventTouch::EventCode::BEGAN, start);
        touches->injectTouch(engine::EventTouch::EventCode::MOVED, start + by);
        // The end comes at the same point as the move, so the whole distance is delivered by a
        // single move event.
        touches->injectTouch(engine::EventTouch::EventCode::ENDED, start + by);
    };
    // Switched off, a drag changes nothing.
    drag("centerPoint", engine::Vec2(10, 5));
    EXPECT_EQ(avatar->getPosition(), engine::Vec2(300, 300));

    avatar->setEnableEditState(true);
    EXPECT_TRUE(avatar->getEnableEditState());
    drag("centerPoint", engine::Vec2(10, 5));
    EXPECT_EQ(avatar->getPosition(), engine::Vec2(310, 305));
    EXPECT_EQ(avatar->getEditOperation(), 1);
    drag("scalePoint", engine::Vec2(size.width / 2, 0));
    // The operation follows the handle dragged last: 1 for moving, 0 for scaling and 2 for
    // rotating. A new avatar starts at 1.
    EXPECT_EQ(avatar->getEditOperation(), 0);
    // Dragging by half the width adds one half to the scale of 1. The drag has no vertical part,
    // so the vertical scale stays at 1.
    EXPECT_FLOAT_EQ(avatar->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(avatar->getScaleY(), 1.0f);
    // Back to scale 1, so that the rotation is measured on an avatar of its plain size.
    avatar->setScale(1);
    drag("rotatePoint", engine::Vec2(36, 0));
    EXPECT_EQ(avatar->getEditOperation(), 2);
    // The expected angle grows with the armature's width: for the same drag of 36, a width of 100
    // would give 10 degrees.
    EXPECT_FLOAT_EQ(avatar->getRotation(), 0.1f * size.width);

    // A new armature rebuilds the overlay, switched off.
    avatar->playAnimation("wave", -1, -1, nullptr);
    // The old overlay is compared by address alone. The drag helper still refers to it and must
    // not be called after the armature was replaced.
    EXPECT_NE(avatar->getEditFrame(), frame);
    EXPECT_FALSE(avatar->getEnableEditState());
}

TEST_F(BaseArmatureTest, TheAvatarsOwnListenerTakesNoTouchFromWhatLiesBelow) {
    engine::Node* below = engine::Node::create();
    // Placed at order -1, behind the avatar, so the avatar's listener comes first and this one
    // hears the touch only if that one lets it pass.
    scene->addChild(below, -1);
    int heard = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++heard;
        return true;
    };
    engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
    touches->addEventListenerWithSceneGraphPriority(listener, below);
    addAvatar();
    touches->injectTouch(engine::EventTouch::EventCode::BEGAN, engine::Vec2(10, 10));
    // Ends the touch so that none stays open in the dispatcher, which is shared through the
    // Director. The count rises on the beginning alone, so 1 is right for the pair.
    touches->injectTouch(engine::EventTouch::EventCode::ENDED, engine::Vec2(10, 10));
    EXPECT_EQ(heard, 1);
}

TEST_F(BaseArmatureTest, HeadlessPictureOfADressedAvatar) {
    servePackage("11", "hair", kHair, kRed);
    servePackage("41", "dress", kDress, kGreen);
    startServer();
    recordPackages();
    BaseArmature* avatar = addAvatar();
    avatar->setPosition(20, 10);
    avatar->playAnimation("stand", -1, -1, nullptr);
    auto answers = std::make_shared<Answers>();
    avatar->setRoleSkinByType("1", "11", into(answers));
    avatar->setRoleSkinByType("4", "41", into(answers));
    ASSERT_TRUE(waitFor(answers, 2));
    testsupport::stepFrames(2);

    engine::RenderTexture* target = engine::RenderTexture::create(160, 120);
    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(avatar);
    target->end();
    std::string saved;
    target->saveToFile("dressed.png", true, [&](engine::RenderTexture*, const std::string& path) { saved = path; });
    // The file is written on a later frame, and the callback then fills in the path; an empty path
    // means that the picture was not saved.
    testsupport::stepFrames(2);
    ASSERT_FALSE(saved.empty());
    engine::Image picture;
    ASSERT_TRUE(picture.loadPNG(saved));
    // Bone places (armature space) plus the avatar's position; pictures are 16 x 16, centred.
    auto at = [&](const char* bone) {
        // Node space counts y from the bottom and picture rows from the top, hence the flip. In a
        // picture 120 high, a bone at y 30 lies at 40 with the avatar's 10, which is row 79. An
        // unknown bone reads as 0.
        for (const TestBone& b : avatarBones())
            if (b.name == bone) return picture.pixel(int(20 + b.x), picture.height() - 1 - int(10 + b.y));
        return 0u;
    };
    EXPECT_EQ(at("hair"), kRed);
    EXPECT_EQ(at("dress"), kGreen);
    EXPECT_EQ(at("body"), kCyan);
    EXPECT_EQ(at("underclothes"), kMagenta);
    EXPECT_EQ(at("shoe"), kGrey);  // the export's own picture
}

TEST_F(BaseArmatureTest, AvatarsWaitingForOnePackageShareOneReadOfIt) {
    servePackage("11", "hair", kHair, kRed);
    startServer();
    recordPackages();
    BaseArmature* first = addAvatar();
    BaseArmature* second = addAvatar("boy");
    first->playAnimation("stand", -1, -1, nullptr);
    second->playAnimation("stand", -1, -1, nullptr);
    auto answers = std::make_shared<Answers>();
    first->setRoleSkinByType("1", "11", into(answers));
    second->setRoleSkinByType("1", "11", into(answers));
    // The package is on disk once the download's worker is done; its answer waits for a frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of using waitFor because no frame may run here: a frame would deliver the
    // answer and read the package before the watch is in place.
    while (testsupport::downloadJobsBusy() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(answers->values.empty());
    // Set up in the gap between two events: the folder must exist to be watched, and its first
    // read must still lie ahead to be counted.
    FileOpenWatch watch(packagePath("11"));
    ASSERT_TRUE(watch.watching());
    ASSERT_TRUE(waitFor(answers, 2));
    EXPECT_EQ(answers->values, (std::vector<int>{1, 1}));
    // Two avatars of different genders were waiting, yet each file is opened once: the first read
    // serves both.
    EXPECT_EQ(watch.opens("skin.xml"), 1);
    EXPECT_EQ(watch.opens("item.png"), 1);
    EXPECT_EQ(shown(first, "hair"), packagePath("11") + "/hair.png");
    EXPECT_EQ(shown(second, "hair"), packagePath("11") + "/hair.png");
    auto texture = [](BaseArmature* avatar) {
        // A bone that shows something other than a skin gives null, which the assertion below
        // catches; otherwise two nulls would pass as a shared texture.
        auto* skin = dynamic_cast<engine::Skin*>(avatar->getArmature()->getBone("hair")->getDisplayRenderNode());
        return skin ? skin->getTexture() : nullptr;
    };
    ASSERT_NE(texture(first), nullptr);
    EXPECT_EQ(texture(first), texture(second));

    // Re-dressing on the frame events opens no file of the package again.
    first->onFrameEvent(nullptr, "evt_0", 0, 0);
    second->onFrameEvent(nullptr, "evt_1", 0, 0);
    // Compares the whole map, so a repeated open of a known file and an open of some other file
    // both fail.
    EXPECT_EQ(watch.allOpens(), (std::map<std::string, int>{{"item.plist", 1}, {"item.png", 1}, {"skin.xml", 1}}));
    // Nor checks them: what this version of the package holds was found once.
    ASSERT_EQ(std::remove((packagePath("11") + "/item.png").c_str()), 0);
    log.clear();
    first->onFrameEvent(nullptr, "evt_0", 0, 0);
    EXPECT_EQ(countShown(log, packagePath("11") + "/item.plist"), 0u);
    EXPECT_EQ(shown(first, "hair"), packagePath("11") + "/hair.png");
}

TEST_F(BaseArmatureTest, FilesThatComeBackWithAFreshDownloadAtTheSameVersionAreShown) {
    servePackage("31", "hair", kHair, kRed);
    startServer();
    recordPackages();
    BaseArmature* avatar = addAvatar();
    auto answers = std::make_shared<Answers>();
    // Chosen before the armature is built: the package arrives and is read later.
    avatar->setRoleSkinByType("1", "31", into(answers));
    ASSERT_TRUE(waitFor(answers, 1));
    ASSERT_EQ(answers->values, std::vector<int>{1});
    // Part of the package vanishes before it is worn: the item is read without its pictures.
    ASSERT_EQ(std::remove((packagePath("31") + "/item.png").c_str()), 0);
    avatar->playAnimation("stand", -1, -1, nullptr);
    EXPECT_EQ(shown(avatar, "hair"), "");
    EXPECT_EQ(countShown(log, packagePath("31") + "/item.plist"), 1u) << "the missing atlas is reported";

    // Then the whole folder goes, and dressing again fetches the same version again.
    std::filesystem::remove_all(packagePath("31"));
    avatar->setRoleSkinByType("1", "31", into(answers));
    ASSERT_TRUE(waitFor(answers, 2));
    EXPECT_EQ(answers->values, (std::vector<int>{1, 1}));
    // Two requests for one version: the missing folder alone is reason enough to fetch the package
    // again.
    EXPECT_EQ(requestsFor("/res/31.zip"), 2u);
    EXPECT_EQ(DataBase::GetInstance()->selectDateBase("isLatest", "31"), "0");
    // Read again from the files the download brought, without a restart.
    EXPECT_EQ(shown(avatar, "hair"), packagePath("31") + "/hair.png");
    auto* skin = dynamic_cast<engine::Skin*>(avatar->getArmature()->getBone("hair")->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    // The path of a picture could be right while its content is not, so a pixel is compared with
    // the colour the package was made with.
    EXPECT_EQ(skin->getTexture()->getImage().pixel(5, 5), kRed);

    // Dressing again with the copy current reads nothing again.
    FileOpenWatch watch(packagePath("31"));
    ASSERT_TRUE(watch.watching());
    avatar->setRoleSkinByType("1", "31", into(answers));
    EXPECT_EQ(answers->values.size(), 3u) << "answered within the call";
    EXPECT_EQ(watch.totalOpens(), 0);
    EXPECT_EQ(shown(avatar, "hair"), packagePath("31") + "/hair.png");
}

// Two avatars saying the same thing, the right one mirrored (turned to its partner): its bubble
// picture is mirrored with it, the tail pointing back at the speaker, while its text reads the
// right way. The picture is saved under the build folder (avatar/mirrored_bubble.png).
TEST_F(BaseArmatureTest, HeadlessPictureOfAMirroredAvatarWithABubble) {
    // A white bubble with a grey rim and its tail, red, in the lower left corner.
    engine::Image bubble(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // The tail is tested before the rim and covers it in the corner, a solid block of 12
            // by 12, or 144 pixels. Its colour tells it apart from rim, filling and text.
            const bool rim = x < 2 || y < 2 || x >= 58 || y >= 38;
            const bool tail = x < 12 && y >= 28;
            bubble.data()[y * 60 + x] = tail ? kRed : rim ? kGrey : 0xffffffffu;
        }
    ASSERT_TRUE(bubble.savePNG(app.path() + "bubble.png"));
    AnimationConfigData config;
    ASSERT_TRUE(config.loadConfigText(
        "<data><mainSequnce><parameter par=\"1\"/></mainSequnce><actions><item id=\"1\" type=\"showSayDlg\" "
        "name=\"say\"><parameter par=\"" +
            app.path() +
            "bubble.png\"/><parameter par=\"Lo!\"/><parameter par=\"\"/><parameter par=\"22\"/><parameter "
            "par=\"5\"/><parameter par=\"0,0,160\"/><parameter par=\"5\"/><parameter par=\"40,90\"/></item></actions>"
            "</data>",
        "bubble test"));
    BaseArmature* left = addAvatar();
    BaseArmature* right = addAvatar();
    left->setPosition(70, 10);
    right->setPosition(290, 10);
    // Half a turn about the vertical axis mirrors everything the avatar draws, the bubble
    // included, unless the text is turned back.
    right->setRotation3D(0, 180, 0);
    for (BaseArmature* avatar : {left, right}) {
        avatar->playAnimation("stand", -1, -1, nullptr);
        avatar->setAnimationConfigData(&config);
        avatar->runAction(avatar->createMainActionSequence(config.getActionIdList()));
    }
    testsupport::stepFrames(8);  // grown to full size

    const engine::Image drawn = rendertest::drawNode(scene, 360, 200);
    const std::string folder = std::string(MOREKA_BINARY_DIR) + "/avatar/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(drawn.savePNG(folder + "mirrored_bubble.png"));
    engine::Image picture;
    // The checks run on the file read back from disk, so they also cover that the saved picture is
    // the one that was drawn.
    ASSERT_TRUE(picture.loadPNG(folder + "mirrored_bubble.png"));

    // The bubbles' centres: (40, 90) in each avatar's space, mirrored for the right one.
    const engine::Vec2 leftCentre(110, 100), rightCentre(250, 100);
    auto px = [&](float x, float y) { return rendertest::at(picture, x, y); };
    auto isRed = [](uint32_t p) { return p == kRed; };
    // Ink is opaque, with its lowest byte above 0x40 and its third byte below 0x80. The text
    // colour 0,0,160 passes, while the white filling fails on its third byte, 0xff.
    auto isInk = [](uint32_t p) { return (p >> 24) == 0xff && (p & 0xff) > 0x40 && ((p >> 16) & 0xff) < 0x80; };
    // The tail: left of the centre on the left bubble, right of it on the mirrored one.
    int leftTails = 0, rightTailsOnRight = 0, rightTailsOnLeft = 0;
    // The window reaches 50 sideways and 40 up and down, more than half the 60 by 40 bubble. It
    // spans x 60 to 160 on the left and 200 to 300 on the right, so neither window sees the other
    // bubble.
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -50; dx <= 50; ++dx) {
            if (isRed(px(leftCentre.x + dx, leftCentre.y + dy)) && dx < 0) ++leftTails;
            // A red pixel exactly on the centre line counts as the wrong side, which keeps the
            // check for zero strict.
            if (isRed(px(rightCentre.x + dx, rightCentre.y + dy))) ++(dx > 0 ? rightTailsOnRight : rightTailsOnLeft);
        }
    // The tail has 144 pixels in the source picture; more than 50 shows that it is plainly drawn
    // without fixing its size on screen. The mirrored side must then match the count exactly.
    EXPECT_GT(leftTails, 50);
    EXPECT_EQ(rightTailsOnRight, leftTails);
    EXPECT_EQ(rightTailsOnLeft, 0);
    // The text: the same pixels round each centre, not mirrored ones.
    int ink = 0, same = 0, mirroredSame = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -30; dx <= 30; ++dx) {
            if (!isInk(px(leftCentre.x + dx, leftCentre.y + dy))) continue;
            ++ink;
            // Compares the full pixel at the same offset, so the right text must equal the left
            // one in colour as well as shape. The next count looks at the opposite offset to see
            // how far a mirrored text would fit.
            if (px(rightCentre.x + dx, rightCentre.y + dy) == px(leftCentre.x + dx, leftCentre.y + dy)) ++same;
            if (isInk(px(rightCentre.x - dx, rightCentre.y + dy))) ++mirroredSame;
        }
    EXPECT_GT(ink, 25);
    EXPECT_EQ(same, ink);
    // Some overlap is natural, as a round letter resembles its mirror image, so zero is not asked
    // for. With 40 ink pixels, fewer than 30 may match when mirrored.
    EXPECT_LT(mirroredSame, ink * 3 / 4);
}

// A fade of the avatar shows on everything it draws: the bones' pictures and the item armatures
// hung on them.
TEST_F(BaseArmatureTest, FadesShowOnTheWholeArmatureAndItsItemArmatures) {
    const std::string hands = app.path() + "hands";
    ASSERT_TRUE(
        writeItem(hands, "interface_righthand", {{"z_interface_righthand", "sword.ExportJson", "0", "0", {}}}, kRed));
    ASSERT_TRUE(writeItemArmature(hands, "sword", kYellow));
    AnimationConfigData config;
    ASSERT_TRUE(config.loadConfigText(
        "<data><mainSequnce><parameter par=\"1\"/><parameter par=\"2\"/><parameter par=\"3\"/></mainSequnce>"
        "<actions><item id=\"1\" type=\"fadeOut\" name=\"\"><parameter par=\"1\"/></item>"
        "<item id=\"2\" type=\"waitTime\" name=\"\"><parameter par=\"1\"/></item>"
        "<item id=\"3\" type=\"fadeIn\" name=\"\"><parameter par=\"1\"/></item></actions></data>",
        "fades"));
    BaseArmature* avatar = addAvatar();
    avatar->setPosition(20, 10);
    avatar->playAnimation("stand", -1, -1, nullptr);
    avatar->changeSkinByResPath(hands);
    ASSERT_NE(MKItemDataManager::findInterfaceArmature(avatar->getArmature(), "z_interface_righthand"), nullptr);
    testsupport::stepFrames(1);
    // The body (cyan), a bone of the export (grey) and the sword's blade (yellow, on its bone).
    auto bonePlace = [](const char* name) {
        for (const TestBone& b : avatarBones())
            if (b.name == name) return engine::Vec2(20 + b.x, 10 + b.y);
        return engine::Vec2();
    };
    const engine::Image before = rendertest::drawNode(scene, 160, 120);
    // The value -1 means not found and keeps both loops going; the first yellow pixel ends them.
    // The point is then moved two pixels right and down, away from the edge: pixel (40, 30) in a
    // picture 120 high becomes (42, 87).
    engine::Vec2 blade(-1, -1);
    for (int y = 0; y < before.height() && blade.x < 0; ++y)
        for (int x = 0; x < before.width() && blade.x < 0; ++x)
            if (before.pixel(x, y) == kYellow) blade = engine::Vec2(float(x + 2), float(before.height() - 1 - y - 2));
    ASSERT_GE(blade.x, 0) << "the sword is drawn";
    const engine::Vec2 places[] = {bonePlace("body"), bonePlace("shoe"), blade};
    // Draws the scene anew at each call, so the values belong to the current frame. The order is
    // body, shoe and blade.
    auto alphas = [&] {
        const engine::Image drawn = rendertest::drawNode(scene, 160, 120);
        std::vector<int> out;
        for (const engine::Vec2& p : places) out.push_back(int(rendertest::alphaOf(rendertest::at(drawn, p.x, p.y))));
        return out;
    };
    ASSERT_EQ(alphas(), (std::vector<int>{255, 255, 255}));
    // Confirms that the point is still on the blade after being moved in from its edge; otherwise
    // the later alphas would measure something else.
    EXPECT_EQ(rendertest::at(before, blade.x, blade.y), kYellow);

    avatar->setAnimationConfigData(&config);
    avatar->runAction(avatar->createMainActionSequence(config.getActionIdList()));
    testsupport::stepFrames(12);  // half of the fade out
    // Half of 255 is about 128, and one frame of the fade is about 10.6, so a tolerance of 12
    // allows for being one frame off. It also catches a fade applied twice to the hanging sword,
    // which would give about 64.
    for (int alpha : alphas()) EXPECT_NEAR(alpha, 128, 12);
    // This makes 30 frames: the fade out ended at 24 and the wait lasts until 48, so the picture
    // is taken well inside the pause.
    testsupport::stepFrames(18);  // faded out, waiting
    const engine::Image gone = rendertest::drawNode(scene, 160, 120);
    int drawnPixels = 0;
    // Counts pixels that are not entirely 0, so colour left behind with no alpha would fail too,
    // and so would a part away from the three sampled places.
    for (int y = 0; y < gone.height(); ++y)
        for (int x = 0; x < gone.width(); ++x) drawnPixels += gone.pixel(x, y) != 0;
    EXPECT_EQ(drawnPixels, 0);
    // Frame 78 is past the end of the fade in at 72.
    testsupport::stepFrames(48);  // faded in again
    const engine::Image after = rendertest::drawNode(scene, 160, 120);
    int differing = 0;
    // The whole picture must match the first one exactly, so the fade may leave no rounding in any
    // part. The "stand" animation must therefore look the same at both moments.
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) differing += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(differing, 0);
}
