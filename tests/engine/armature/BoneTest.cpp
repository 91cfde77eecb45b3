/*
 * Exercises bones alone and inside armatures: hiding and installing displays, linking and
 * unlinking children, hanging one armature on a bone of another, and composing world transforms.
 * Displays are driven from two sides, by the movement's keys during update() and by direct calls,
 * and the display tests check which side wins. A hung armature needs two links, a node link for
 * the scene and a bone link for the pose. World values flow from parent to child, so a parent has
 * to be brought up to date first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/app/Director.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/node/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/engine/armature/ArmatureTestEnv.h"

using namespace armaturetest;
using engine::Armature;
using engine::Bone;
using engine::Skin;
using engine::Vec2;

namespace {

// An item armature whose "rootbone" carries the body picture 10 points up.
const char* kItemExport = R"({
  "armature_data": [ { "name": "item", "version": 1.6, "bone_data": [
    { "name": "rootbone", "x": 0.0, "y": 10.0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0, "z": 0,
      "display_data": [ { "name": "parts/body.png", "displayType": 0,
        "skin_data": [ { "x": 0.0, "y": 0.0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0 } ] } ] } ] } ],
  "animation_data": [ { "name": "item", "mov_data": [ { "name": "still", "dr": 0, "lp": false,
    "mov_bone_data": [ { "name": "rootbone", "frame_data": [ { "fi": 0 } ] } ] } ] } ]
})";

class BoneTest : public ArmatureTestBase {};

TEST_F(BoneTest, ForcedHideSurvivesKeysUnforcedDoesNot) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    Bone* arm = armature->getBone("arm");
    armature->getAnimation()->play("wave", 0);
    // Passing true makes the hide outlast keys that ask for display 0, which the loop below checks
    // after every update.
    arm->changeDisplayWithIndex(-1, true);
    for (int i = 0; i < 30; ++i) {  // through keys 10 and a wrap to key 0
        armature->update(testsupport::kFrame);
        ASSERT_EQ(arm->getDisplayRenderNode(), nullptr) << "frame " << i;
    }
    // The same index with false keeps the arm hidden for now but lifts the hold, so a later key
    // can show it again.
    arm->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(arm->getDisplayRenderNode(), nullptr);
    // The loop ends as soon as the arm shows. The bound of 30 frames makes a display that stays
    // away fail the next check instead of hanging the test.
    for (int i = 0; i < 30 && !arm->getDisplayRenderNode(); ++i) armature->update(testsupport::kFrame);
    EXPECT_NE(arm->getDisplayRenderNode(), nullptr);  // the next key with dI 0 showed it again
    EXPECT_EQ(arm->getDisplayIndex(), 0);

    // Out-of-range indexes show nothing.
    arm->changeDisplayWithIndex(5, false);
    // The arm has one display, so index 5 names nothing and is stored as -1.
    EXPECT_EQ(arm->getDisplayIndex(), -1);
}

TEST_F(BoneTest, InstalledDisplayReplacesTheOldOneAndSurvivesKeys) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    Bone* arm = armature->getBone("arm");
    engine::Node* old = arm->getDisplay(0);
    ASSERT_NE(old, nullptr);
    // Holding a reference keeps the old picture alive after the bone drops it, so its count can
    // still be read. The count taken next includes this reference.
    old->retain();
    const unsigned before = old->getReferenceCount();

    // The module's flow: clear the bone (forced), then install a new picture at 0.
    arm->changeDisplayWithIndex(-1, true);
    Skin* replacement = Skin::createWithSpriteFrameName("parts/body.png");
    ASSERT_NE(replacement, nullptr);
    // Index 0 is taken, so the new picture replaces the old one and the count stays 1. Installing
    // it also ends the forced hide set above.
    arm->addDisplay(replacement, 0);
    EXPECT_EQ(arm->getDisplayCount(), 1);
    EXPECT_EQ(arm->getDisplay(0), replacement);
    EXPECT_EQ(arm->getDisplayRenderNode(), replacement);  // shows again: key 0 asks for display 0
    EXPECT_EQ(old->getReferenceCount(), before - 1);      // the bone let go of the old one
    EXPECT_EQ(replacement->getBone(), arm);
    old->release();

    armature->getAnimation()->play("wave", 0);
    for (int i = 0; i < 30; ++i) {
        armature->update(testsupport::kFrame);
        ASSERT_EQ(arm->getDisplayRenderNode(), replacement) << "frame " << i;
    }
    // Placed by the arm bone (the slot's skin placement is identity here).
    const Vec2 anchorAt =
        engine::applyAffine(replacement->getAnchorPointInPoints(), replacement->getNodeToParentTransform());
    EXPECT_NEAR(anchorAt.x, arm->getWorldInfo().x, 1e-3);
    EXPECT_NEAR(anchorAt.y, arm->getWorldInfo().y, 1e-3);

    // An index past the end appends.
    engine::Node* plain = engine::Node::create();
    arm->addDisplay(plain, 9);
    // Index 9 leaves no gap: with one display present, the new one goes to index 1.
    EXPECT_EQ(arm->getDisplayCount(), 2);
    EXPECT_EQ(arm->getDisplay(1), plain);
}

TEST_F(BoneTest, InstalledPictureTakesTheAnchorOfItsTextureEntry) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    Bone* body = armature->getBone("body");
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The same pixels under a name no export describes.
    frames->addSpriteFrame(frames->getSpriteFrameByName("parts/arm.png"), "loose/arm.png");
    // The first two anchors belong to texture entries of the export. The last name has no entry
    // and falls back to the centre, although its pixels are the arm's.
    struct Case {
        const char* frame;
        Vec2 anchor;
        engine::Size size;
    } cases[] = {
        {"parts/arm.png", Vec2(0.5f, 0.1f), engine::Size(20, 40)},
        {"parts/body.png", Vec2(0.5f, 0.0f), engine::Size(64, 64)},
        {"loose/arm.png", Vec2(0.5f, 0.5f), engine::Size(20, 40)},
    };
    for (const Case& c : cases) {
        Skin* skin = Skin::createWithSpriteFrameName(c.frame);
        ASSERT_NE(skin, nullptr) << c.frame;
        EXPECT_EQ(skin->getDisplayName(), c.frame);
        // Slot 0 is reused, so each picture replaces the one before. The anchor is read after this
        // call, once the bone has the picture.
        body->addDisplay(skin, 0);
        EXPECT_NEAR(skin->getAnchorPoint().x, c.anchor.x, 1e-6) << c.frame;
        EXPECT_NEAR(skin->getAnchorPoint().y, c.anchor.y, 1e-6) << c.frame;
        // The picture's bottom-left corner sits at −anchor in bone space.
        const Vec2 corner = engine::applyAffine(Vec2(0, 0), skin->getNodeToParentTransform());
        // For the arm picture the corner is (-0.5 x 20, -0.1 x 40) = (-10, -4) in bone space, and
        // under the loose name it is (-10, -20). The untrimmed sizes count here, not the smaller
        // areas stored in the atlas.
        const Vec2 expected = engine::applyAffine(Vec2(-c.anchor.x * c.size.width, -c.anchor.y * c.size.height),
                                                  body->getNodeToArmatureTransform());
        EXPECT_NEAR(corner.x, expected.x, 1e-3) << c.frame;
        EXPECT_NEAR(corner.y, expected.y, 1e-3) << c.frame;
    }
}

TEST_F(BoneTest, AddChildBoneRefusesBadChildren) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    Bone* body = armature->getBone("body");
    Bone* arm = armature->getBone("arm");
    Bone* loose = Bone::create("loose");
    struct Case {
        const char* what;
        Bone* parent;
        Bone* child;
        const char* logged;
    } cases[] = {
        {"null", body, nullptr, "null child"},
        {"itself", body, body, "itself or one of its parents"},
        {"an ancestor", arm, body, "itself or one of its parents"},
        {"already parented", loose, arm, "already has parent body"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier message from satisfying a later check,
        // which matters because two cases expect the same text.
        testsupport::LogCapture logs;
        // A refusal has to leave the parent's list as it was, besides logging the reason.
        const size_t children = c.parent->getChildrenBone().size();
        c.parent->addChildBone(c.child);
        EXPECT_TRUE(logs.contains(c.logged)) << c.what;
        EXPECT_EQ(c.parent->getChildrenBone().size(), children) << c.what;
    }
    EXPECT_EQ(arm->getParentBone(), body);
}

TEST_F(BoneTest, RemoveChildBoneWithAndWithoutRecursion) {
    Bone* a = Bone::create("a");
    Bone* b = Bone::create("b");
    Bone* c = Bone::create("c");
    a->addChildBone(b);
    b->addChildBone(c);
    // Without recursion just the link between the two bones is cut.
    a->removeChildBone(b, false);
    EXPECT_EQ(b->getParentBone(), nullptr);
    EXPECT_EQ(c->getParentBone(), b);  // the subtree stays together
    a->addChildBone(b);
    // With recursion the links below the removed bone are cut too, so it ends up without children
    // and its former child without a parent.
    a->removeChildBone(b, true);
    EXPECT_EQ(c->getParentBone(), nullptr);
    EXPECT_TRUE(b->getChildrenBone().empty());
    EXPECT_TRUE(a->getChildrenBone().empty());
}

// Item position of the picture's anchor in the scene.
Vec2 drawnAnchor(Armature* item) {
    // The skin's matrix already leads into the space of its armature, so following it with the
    // item's world matrix reaches the scene. The order matters, as the skin's own step has to be
    // applied first.
    auto* skin = dynamic_cast<Skin*>(item->getBone("rootbone")->getDisplayRenderNode());
    // EXPECT is used because ASSERT needs a function that returns void. The early return below
    // then keeps a null skin from being used.
    EXPECT_NE(skin, nullptr);
    if (!skin) return {};
    const auto toScene = engine::affineConcat(skin->getNodeToParentTransform(), item->getNodeToWorldTransform());
    return engine::applyAffine(skin->getAnchorPointInPoints(), toScene);
}

TEST_F(BoneTest, ChildArmatureFollowsTheBoneItHangsOn) {
    Armature* host = createDemo();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(registerExport("item.ExportJson", kItemExport));
    Armature* item = Armature::create("item");
    ASSERT_NE(item, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(host);
    engine::Director::getInstance()->runWithScene(scene);

    Bone* arm = host->getBone("arm");
    item->setPosition(3, 0);
    // As a node, the item becomes a child of the host and takes the arm's z order. This alone
    // doesn't tie it to the arm's pose.
    host->addChild(item, arm->getLocalZOrder());
    // The arm becomes the parent of the item's root bone across the two armatures, so the item's
    // pose starts from the arm's world values.
    arm->addChildBone(item->getBone("rootbone"));
    host->getAnimation()->play("wave", 0);

    std::vector<Vec2> seen;
    for (int i = 0; i < 6; ++i) {
        // The item is compared with the arm's matrix of the same frame, so an item trailing one
        // frame behind the moving arm would fail.
        testsupport::stepFrames(1);
        const Vec2 p = drawnAnchor(item);
        // rootbone (0, 10) in arm space, then the item's own offset (3, 0).
        const Vec2 expected = engine::applyAffine(Vec2(0, 10), arm->getNodeToArmatureTransform()) + Vec2(3, 0);
        EXPECT_NEAR(p.x, expected.x, 1e-3) << "frame " << i;
        EXPECT_NEAR(p.y, expected.y, 1e-3) << "frame " << i;
        seen.push_back(p);
    }
    // Without this check, the ones above would also pass if neither the arm nor the item had
    // moved.
    EXPECT_GT(seen.back().distance(seen.front()), 1.0f);  // it moved with the arm

    // The item stays a child node of the host and loses just its bone link. Frames have to run
    // before its pose is worked out again without the arm.
    arm->removeChildBone(item->getBone("rootbone"), false);
    testsupport::stepFrames(3);
    const Vec2 loose = drawnAnchor(item);
    EXPECT_NEAR(loose.x, 3, 1e-3);  // back to its own space: rootbone at (0, 10) plus (3, 0)
    EXPECT_NEAR(loose.y, 10, 1e-3);
}

TEST_F(BoneTest, BonesOfADestroyedArmatureLeaveTheirParents) {
    Armature* host = createDemo();
    ASSERT_NE(host, nullptr);
    // The step below drains the pool, so the host needs a reference of its own to survive while
    // the item goes.
    host->retain();
    ASSERT_TRUE(registerExport("item.ExportJson", kItemExport));
    {
        Armature* item = Armature::create("item");
        ASSERT_NE(item, nullptr);
        host->getBone("arm")->addChildBone(item->getBone("rootbone"));
        EXPECT_EQ(host->getBone("arm")->getChildrenBone().size(), 1u);
    }
    testsupport::stepFrames(1);  // drains the pool: the item goes
    // The bone link didn't keep the item alive, and its destruction has to take the root bone out
    // of the arm's list so that no pointer to it is left there.
    EXPECT_TRUE(host->getBone("arm")->getChildrenBone().empty());
    host->release();
}

}  // namespace

namespace {

TEST_F(BoneTest, NothingLeaksAfterArmaturesWithChildBonesGo) {
    // The exports are loaded and a frame is stepped before the count is taken, so that objects
    // kept by the caches count on both sides of the comparison.
    ASSERT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(dir.path() + "demo.ExportJson"));
    ASSERT_TRUE(registerExport("item.ExportJson", kItemExport));
    testsupport::stepFrames(1);
    const long before = engine::Ref::liveCount();
    {
        engine::Scene* scene = engine::Scene::create();
        Armature* host = Armature::create("demo");
        Armature* item = Armature::create("item");
        ASSERT_NE(host, nullptr);
        ASSERT_NE(item, nullptr);
        scene->addChild(host);
        host->addChild(item, 2);
        host->getBone("arm")->addChildBone(item->getBone("rootbone"));
        // Replacing a picture while a child armature hangs on the arm brings references from
        // displays, bone links and the scene into one check.
        host->getBone("body")->addDisplay(Skin::createWithSpriteFrameName("parts/arm.png"), 0);
        host->getAnimation()->play("wave");
        engine::Director::getInstance()->runWithScene(scene);
        testsupport::stepFrames(10);
    }
    // The running scene and the pool can still hold references, so the count is read after the
    // reset and one more step.
    testsupport::resetEngine();
    testsupport::stepFrames(1);
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

}  // namespace

namespace {

// Bytes are compared rather than values, so 0 and -0 count as different and a rounding difference
// in the last bit fails.
bool sameBits(const engine::TransformData& a, const engine::TransformData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(const engine::AffineTransform& a, const engine::AffineTransform& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// A chain of three bones posed anew frame after frame, root first: every bone's world values
// and matrix are, to the last bit, what composing its local values with its parent's current
// world values gives, so a matrix kept from an earlier pose is never used.
TEST_F(BoneTest, WorldValuesAndMatricesFollowEveryNewPoseExactly) {
    Bone* root = Bone::create("root");
    Bone* mid = Bone::create("mid");
    Bone* tip = Bone::create("tip");
    root->addChildBone(mid);
    mid->addChildBone(tip);
    Bone* chain[] = {root, mid, tip};
    for (int frame = 0; frame < 50; ++frame) {
        // Root first is required: the world values of a child are composed from its parent's,
        // which have to belong to this frame.
        for (int i = 0; i < 3; ++i) {
            engine::TransformData delta;
            // The formulas bring position, scale and skew into play together and give each bone
            // and frame its own pose. For i = 2 at frame 10 they yield x 9.5, y -1, cX 1.1, cY
            // 1.0, kX 0.1 and kY -0.1.
            delta.x = 3.5f * i + 0.25f * frame;
            delta.y = -2.0f + 0.5f * i;
            delta.cX = 1.0f + 0.01f * frame;
            delta.cY = 1.1f - 0.005f * frame * i;
            delta.kX = 0.07f * frame - 0.3f * i;
            delta.kY = -0.05f * frame + 0.2f * i;
            chain[i]->setFramePose(delta);
            // Reading the matrix between poses is what would leave a stale one behind.
            (void)chain[i]->getNodeToArmatureTransform();
            // The world values change here, so the matrix read just before must not be handed out
            // again.
            chain[i]->updateWorldTransform();
        }
        for (int i = 0; i < 3; ++i) {
            const engine::TransformData local =
                engine::addFrameDelta(chain[i]->getRestTransform(), chain[i]->getFrameDelta());
            const engine::TransformData world =
                i == 0 ? local : engine::composeWithParent(local, chain[i - 1]->getWorldInfo());
            ASSERT_TRUE(sameBits(chain[i]->getWorldInfo(), world)) << "bone " << i << " frame " << frame;
            // The matrix gets its own comparison because it could be out of date while the world
            // values are right.
            ASSERT_TRUE(sameBits(chain[i]->getNodeToArmatureTransform(), engine::transformMatrix(world)))
                << "bone " << i << " frame " << frame;
        }
    }
}
