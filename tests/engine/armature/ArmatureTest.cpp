/*
 * Builds armatures from the demo export and checks their poses, displays and boxes against numbers
 * worked out by hand. A test registers the export and creates the armature, may start a movement
 * with play(), then advances time with update() or by stepping a running scene, and reads back
 * what the bones hold. Registration has to come before create(), which looks the name up in the
 * shared data manager. The fixture empties the caches around each test, so none depends on
 * another's registrations.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/app/Director.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Skin.h"
#include "engine/node/Scene.h"
#include "tests/engine/armature/ArmatureTestEnv.h"

using namespace armaturetest;
using engine::Armature;
using engine::Bone;
using engine::Vec2;

namespace {

class ArmatureTest : public ArmatureTestBase {};

TEST_F(ArmatureTest, CreatesBonesByNameAndNullForUnknownNames) {
    testsupport::LogCapture logs;
    EXPECT_EQ(Armature::create("demo"), nullptr);  // nothing registered yet
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "demo");
    // The export lists "arm" ahead of "body", yet the armature stores the parent first, so a walk
    // over getBones() meets a parent before its child.
    ASSERT_EQ(armature->getBones().size(), 2u);
    EXPECT_EQ(armature->getBones()[0]->getName(), "body");  // parents first
    Bone* arm = armature->getBone("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->getParentBone(), armature->getBone("body"));
    EXPECT_EQ(arm->getArmature(), armature);
    EXPECT_EQ(armature->getBone("leg"), nullptr);
    EXPECT_EQ(Armature::create("nobody"), nullptr);
    EXPECT_TRUE(logs.contains("no armature named 'nobody'"));
}

TEST_F(ArmatureTest, InitialPoseIsTheFirstKeyOfTheFirstMovement) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    // No movement is playing, but the bones already hold a pose, so a new armature has something
    // to show before play() is called.
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
    Bone* arm = armature->getBone("arm");
    EXPECT_EQ(arm->getDisplayIndex(), 0);
    ASSERT_NE(dynamic_cast<engine::Skin*>(arm->getDisplayRenderNode()), nullptr);
    // The arm rests 30 points right of the body's origin at x 100, which gives 130.
    EXPECT_NEAR(arm->getWorldInfo().x, 130, 1e-4);
    EXPECT_NEAR(arm->getWorldInfo().y, 40, 1e-4);
    EXPECT_EQ(arm->getLocalZOrder(), 2);
}

// The worked values of the demo at key 10 of "wave".
TEST_F(ArmatureTest, ArmAtKeyTenMatchesTheWorkedValues) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("wave", 0);
    // The sweep reaches position 10 after 10 x 20 / 19 ticks.
    armature->update(waveTicks(200.0 / 19.0));
    Bone* arm = armature->getBone("arm");
    // Local values are the rest transform with the key's change applied: x is 30 + 5 = 35 and y
    // stays 40. The skew goes from 30° at rest to 45°, or 0.7854 radians. kY is the negative of
    // kX, which makes a plain clockwise turn without shear.
    const auto& local = arm->getLocalInfo();
    EXPECT_NEAR(local.x, 35, 1e-3);
    EXPECT_NEAR(local.y, 40, 1e-3);
    EXPECT_NEAR(local.kX, 0.7854, 1e-4);
    EXPECT_NEAR(local.kY, -0.7854, 1e-4);
    EXPECT_NEAR(local.cX, 1.2, 1e-4);
    EXPECT_NEAR(arm->getWorldInfo().x, 135, 1e-3);
    EXPECT_NEAR(arm->getWorldInfo().y, 40, 1e-3);
    // The x axis carries the scale, so a is 1.2 x cos 45° = 0.8485 and b is -1.2 x sin 45° =
    // -0.8485. The y axis keeps scale 1, so c and d are both 0.7071.
    const auto m = arm->getNodeToArmatureTransform();
    EXPECT_NEAR(m.a, 0.8485, 1e-3);
    EXPECT_NEAR(m.b, -0.8485, 1e-3);
    EXPECT_NEAR(m.c, 0.7071, 1e-3);
    EXPECT_NEAR(m.d, 0.7071, 1e-3);
    // Ten points along the bone's x axis land at 135 + 8.485 = 143.49 and 40 - 8.485 = 31.51.
    const Vec2 p = engine::applyAffine(Vec2(10, 0), m);
    EXPECT_NEAR(p.x, 143.49, 1e-2);
    EXPECT_NEAR(p.y, 31.51, 1e-2);

    // The arm picture: 20 x 40 untrimmed, anchor (10, 4); its bottom-left corner.
    auto* skin = dynamic_cast<engine::Skin*>(arm->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getContentSize(), engine::Size(20, 40));
    EXPECT_NEAR(skin->getAnchorPointInPoints().x, 10, 1e-4);
    EXPECT_NEAR(skin->getAnchorPointInPoints().y, 4, 1e-4);
    // Seen from the anchor, the corner is at (-10, -4) in bone space. x is 135 - 8.485 - 2.828 =
    // 123.69 and y is 40 + 8.485 - 2.828 = 45.66, so the skin's matrix has to include both its
    // anchor offset and the bone's matrix.
    const Vec2 corner = engine::applyAffine(Vec2(0, 0), skin->getNodeToParentTransform());
    EXPECT_NEAR(corner.x, 123.69, 1e-2);
    EXPECT_NEAR(corner.y, 45.66, 1e-2);
    // The key's colour reached the bone.
    EXPECT_NEAR(arm->getFrameColor().a, 200, 1);
    EXPECT_NEAR(arm->getFrameColor().g, 128, 1);
}

TEST_F(ArmatureTest, SineInOutAtTheMidpointOfTheFirstSegment) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("wave", 0);
    armature->update(waveTicks(100.0 / 19.0));  // position 5
    // Position 5 is halfway between keys 0 and 10, where sine in-out gives half the change. cX
    // runs from 1 to 1.2 and so reads 1.1, and x gains 2.5 on its rest value of 30.
    EXPECT_NEAR(armature->getBone("arm")->getFrameDelta().cX, 1.1, 1e-3);
    EXPECT_NEAR(armature->getBone("arm")->getLocalInfo().cX, 1.1, 1e-3);
    EXPECT_NEAR(armature->getBone("arm")->getLocalInfo().x, 32.5, 1e-2);
}

TEST_F(ArmatureTest, StaticMovementHidesTheArm) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    // The callback counts events of every type, so a static movement that reported a start or an
    // end would be caught.
    int events = 0;
    armature->getAnimation()->setMovementEventCallFunc(
        [&](Armature*, engine::MovementEventType, const std::string&) { ++events; });
    armature->getAnimation()->play("idle");
    for (int i = 0; i < 48; ++i) armature->update(testsupport::kFrame);
    // The key of "idle" asks for display -1, which means none: the render node is then null while
    // the body keeps its picture.
    EXPECT_EQ(armature->getBone("arm")->getDisplayIndex(), -1);
    EXPECT_EQ(armature->getBone("arm")->getDisplayRenderNode(), nullptr);
    EXPECT_NE(armature->getBone("body")->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "idle");
}

TEST_F(ArmatureTest, ContentSizeAndBoundingBoxComeFromTheDisplays) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    // Body box: x 68…132, y 0…64. The arm (30° clockwise about (130, 40)) reaches further right
    // and up.
    const engine::Rect box = armature->getDisplayBox();
    // The lower left corner comes from the body. The arm's upper right corner is at about x 157
    // and its upper left one at about y 76, which is what the two loose bounds below allow for.
    EXPECT_NEAR(box.getMinX(), 68, 1e-3);
    EXPECT_NEAR(box.getMinY(), 0, 1e-3);
    EXPECT_GT(box.getMaxX(), 140);
    EXPECT_GT(box.getMaxY(), 64);
    EXPECT_EQ(armature->getContentSize(), box.size);
    armature->setPosition(10, 20);
    // getDisplayBox() is in the armature's own space, while getBoundingBox() includes its
    // position: 68 + 10 = 78 and 0 + 20 = 20.
    const engine::Rect moved = armature->getBoundingBox();
    EXPECT_NEAR(moved.getMinX(), 78, 1e-3);
    EXPECT_NEAR(moved.getMinY(), 20, 1e-3);

    // With the arm hidden the box is the body alone.
    armature->getBone("arm")->changeDisplayWithIndex(-1, true);
    // No update() runs between the hide and this read, so the box has to reflect the displays
    // shown now.
    EXPECT_NEAR(armature->getDisplayBox().getMaxX(), 132, 1e-3);
    EXPECT_NEAR(armature->getDisplayBox().getMaxY(), 64, 1e-3);
}

TEST_F(ArmatureTest, UpdatesItselfWhileInARunningScene) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(armature);
    engine::Director::getInstance()->runWithScene(scene);
    armature->getAnimation()->play("wave", 0);
    testsupport::stepFrames(3);
    EXPECT_GT(armature->getBone("arm")->getFrameDelta().x, 0);
    const float during = armature->getBone("arm")->getFrameDelta().x;
    // The scene may hold the last reference by now, so the test takes its own before the removal
    // and gives it back after the final check.
    armature->retain();
    armature->removeFromParentAndCleanup(false);
    testsupport::stepFrames(3);
    EXPECT_FLOAT_EQ(armature->getBone("arm")->getFrameDelta().x, during);  // off the scene: no updates
    armature->release();
}

}  // namespace

// A bone added while a movement plays is not one of the played bones: the frame's world values
// still reach it, and the played ones, to the last bit of composing each with its parent.
TEST_F(ArmatureTest, BonesAddedWhilePlayingStillFollowTheirParents) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("wave", 0);
    // The movement has to be under way before the bone is added, so that "tip" is missing from the
    // bones being played.
    armature->update(waveTicks(3));
    Bone* tip = Bone::create("tip");
    engine::TransformData rest;
    rest.x = 7;
    rest.kX = 0.25f;
    // No key drives this bone, so the pose set here has to last through the updates that follow.
    tip->setFramePose(rest);
    armature->addBone(tip, "arm");
    for (int frame = 0; frame < 12; ++frame) {
        armature->update(waveTicks(1.5));
        for (Bone* bone : armature->getBones()) {
            // The expected values repeat the two stages by hand: rest and frame delta give the
            // local transform, then the parent's current world values are composed in. For a root
            // bone the local values are the world values.
            const engine::TransformData local = engine::addFrameDelta(bone->getRestTransform(), bone->getFrameDelta());
            const engine::TransformData world =
                bone->getParentBone() ? engine::composeWithParent(local, bone->getParentBone()->getWorldInfo()) : local;
            ASSERT_EQ(std::memcmp(&bone->getWorldInfo(), &world, sizeof world), 0)
                << bone->getName() << " frame " << frame;
        }
    }
    EXPECT_NE(tip->getWorldInfo().x, 0.f);
}

namespace {

// A demo export whose "arm" bone ships no display: an item put on later hangs its picture there.
std::string exportWithBareArm() {
    std::string text = armaturetest::demoExport();
    const std::string armDisplays = R"("display_data": [ { "name": "parts/arm.png", "displayType": 0,
          "skin_data": [ { "x": 0.0, "y": 0.0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0 } ] } ] },)";
    // The search text has to match the fixture exactly, line break included. If it doesn't, the
    // arm keeps its display, and the caller's check for a display count of 0 reports it.
    const size_t at = text.find(armDisplays);
    if (at != std::string::npos) text.replace(at, armDisplays.size(), R"("display_data": [] },)");
    // The armature and its animation data are both named.
    for (size_t name = text.find("\"name\": \"demo\""); name != std::string::npos;
         name = text.find("\"name\": \"demo\"", name))
        text.replace(name, 14, "\"name\": \"bare\"");
    // Both names change together because the parser demands an animation entry with the armature's
    // name. A replaced name no longer matches the search, so continuing from the same offset still
    // moves on.
    return text;
}

}  // namespace

TEST_F(ArmatureTest, APictureAddedAfterTheKeysWereReadShowsAtTheKeysIndex) {
    // The keys name display 0 of "arm" while it has none; a picture put there later (a dress put
    // on after the movement began, or after a one-key movement ended) shows at once.
    ASSERT_TRUE(registerExport("bare.ExportJson", exportWithBareArm()));
    Armature* armature = Armature::create("bare");
    ASSERT_NE(armature, nullptr);
    Bone* arm = armature->getBone("arm");
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->getDisplayCount(), 0);
    armature->getAnimation()->play("wave", 0);
    for (int i = 0; i < 3; ++i) armature->update(waveTicks(2));
    // A bone without displays can't meet the key's request for display 0, so its index reads -1.
    EXPECT_EQ(arm->getDisplayIndex(), -1);
    EXPECT_EQ(arm->getDisplayRenderNode(), nullptr);

    engine::Skin* picture = engine::Skin::createWithSpriteFrameName("parts/body.png");
    ASSERT_NE(picture, nullptr);
    arm->addDisplay(picture, 0);
    // This is checked before another update(), so addDisplay() itself has to apply the index the
    // last key asked for.
    EXPECT_EQ(arm->getDisplayIndex(), 0);
    EXPECT_EQ(arm->getDisplayRenderNode(), picture);
    armature->update(waveTicks(2));
    EXPECT_EQ(arm->getDisplayRenderNode(), picture);
}
