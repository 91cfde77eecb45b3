/*
 * Draws sprites made from a small four-colour picture into off-screen images and compares single
 * pixels with the expected quadrant colours. The 4x4 picture has 2x2 quadrants: red and green
 * above, blue and white below. Texture rectangles count y from the top of the picture, while the
 * points read back count y from the bottom, so the blue quadrant at Rect(0, 2, 2, 2) is found at
 * point (0, 0) of a whole sprite. The fixture writes the picture before each test and checks
 * afterwards that no object was left alive.
 */
#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;

// Owns the temporary folder with the picture and the count of live objects that each test must
// return to.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeQuadrants(dir.path() + "quad.png"));
        FileUtils::getInstance()->setSearchPaths({dir.path()});
        // Taken last, so whatever the setup itself leaves alive is not charged to the test.
        live = Ref::liveCount();
    }
    // The cache and the autorelease pool both hold references, so both are emptied before
    // counting. A test may therefore leave autoreleased objects behind, but not a reference of its
    // own.
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(Ref::liveCount(), live);
        FileUtils::getInstance()->setSearchPaths({});
    }
    // Answers null after a recorded failure when the picture cannot be loaded. Alias sampling
    // keeps the borders between quadrants hard when the sprite is scaled.
    Sprite* quadSprite() {
        Sprite* s = Sprite::create("quad.png");
        EXPECT_NE(s, nullptr);
        if (s) s->getTexture()->setAliasTexParameters();
        return s;
    }
    testsupport::TempDir dir;
    long live = 0;
};

TEST_F(SpriteTest, CreatesFromFileTextureRectAndFrame) {
    Sprite* s = quadSprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(4, 4));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);

    Sprite* part = Sprite::create("quad.png", Rect(2, 0, 2, 2));  // the green quadrant
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(2, 2));
    part->setAnchorPoint(Vec2::ZERO);
    Image out = drawNode(part, 4, 4);
    EXPECT_EQ(at(out, 0, 0), GREEN);
    EXPECT_EQ(at(out, 1, 1), GREEN);
    // The 2x2 part ends at x = 2, so this pixel stays transparent.
    EXPECT_EQ(at(out, 2, 0), 0u);

    SpriteFrame* frame = SpriteFrame::createWithTexture(s->getTexture(), Rect(0, 2, 2, 2));  // blue
    Sprite* framed = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->isFrameDisplayed(frame));
    framed->setAnchorPoint(Vec2::ZERO);
    EXPECT_EQ(at(drawNode(framed, 2, 2), 0, 0), BLUE);
    // Replacing the frame and the texture.
    framed->setSpriteFrame(SpriteFrame::createWithTexture(s->getTexture(), Rect(2, 2, 2, 2)));
    EXPECT_EQ(at(drawNode(framed, 2, 2), 1, 1), WHITE);
    framed->setTexture("quad.png");
    // Setting a whole texture also drops the frame's 2x2 rectangle; otherwise the size would stay
    // 2x2 and the red top-left would not show at (0, 3).
    EXPECT_EQ(framed->getContentSize(), Size(4, 4));
    EXPECT_EQ(at(drawNode(framed, 4, 4), 0, 3), RED);
}

// Where the four quadrants land for a sprite of scale 5 placed at (20, 20) on a 40x40 target.
TEST_F(SpriteTest, TransformsPutColoursAtTheExpectedPixels) {
    // At scale 5 the sprite is 20x20 and each quadrant 10x10. With the middle anchor it covers 10
    // to 30 in both directions; with the origin anchor it covers 20 to 40, so its cells meet at
    // (30, 30).
    struct Case {
        const char* name;
        Vec2 anchor;
        float rotation;
        float rotX, rotY;
        bool flipX;
        // expected colours at the centres of the four 10x10 cells around the position
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
        Vec2 centre;  // design point around which the cells lie
    } cases[] = {
        {"anchor middle", {0.5f, 0.5f}, 0, 0, 0, false, RED, GREEN, BLUE, WHITE, {20, 20}},
        {"anchor origin", {0, 0}, 0, 0, 0, false, RED, GREEN, BLUE, WHITE, {30, 30}},
        {"rotated 90 clockwise", {0.5f, 0.5f}, 90, 0, 0, false, BLUE, RED, WHITE, GREEN, {20, 20}},
        {"3D rotation 180 about y", {0.5f, 0.5f}, 0, 0, 180, false, GREEN, RED, WHITE, BLUE, {20, 20}},
        {"3D rotation 180 about x", {0.5f, 0.5f}, 0, 180, 0, false, BLUE, WHITE, RED, GREEN, {20, 20}},
        {"flipped x", {0.5f, 0.5f}, 0, 0, 0, true, GREEN, RED, WHITE, BLUE, {20, 20}},
    };
    for (const Case& c : cases) {
        Sprite* s = quadSprite();
        s->setAnchorPoint(c.anchor);
        s->setPosition(20, 20);
        s->setScale(5);
        // A case uses either the plain or the 3D rotation; the other setter is not called, so it
        // cannot disturb the one under test.
        if (c.rotation != 0) s->setRotation(c.rotation);
        if (c.rotX != 0 || c.rotY != 0) s->setRotation3D(c.rotX, c.rotY, 0);
        s->setFlippedX(c.flipX);
        Image out = drawNode(s, 40, 40);
        // 5 points from the centre is the middle of a 10x10 cell, far from any border. A clockwise
        // quarter turn, for example, brings blue from the bottom left to the top left.
        EXPECT_EQ(at(out, c.centre.x - 5, c.centre.y + 5), c.topLeft) << c.name;
        EXPECT_EQ(at(out, c.centre.x + 5, c.centre.y + 5), c.topRight) << c.name;
        EXPECT_EQ(at(out, c.centre.x - 5, c.centre.y - 5), c.bottomLeft) << c.name;
        EXPECT_EQ(at(out, c.centre.x + 5, c.centre.y - 5), c.bottomRight) << c.name;
        // 11 points out is one point past the sprite's corner: (9, 9) for a sprite that begins at
        // (10, 10).
        EXPECT_EQ(at(out, c.centre.x - 11, c.centre.y - 11), 0u) << c.name;
    }
}

TEST_F(SpriteTest, OpacityCascadesAndZOrderAndVisibilityDecideWhatShows) {
    Node* root = Node::create();
    Sprite* back = quadSprite();
    Sprite* front = Sprite::create("quad.png", Rect(2, 2, 2, 2));  // white
    back->setAnchorPoint(Vec2::ZERO);
    front->setAnchorPoint(Vec2::ZERO);
    root->addChild(front, 2);
    root->addChild(back, 1);
    // Both sprites cover (0, 0), where the back one is blue. White shows that z-order decides and
    // not the order of adding, since the front sprite was added first.
    EXPECT_EQ(at(drawNode(root, 4, 4), 0, 0), WHITE);
    front->setLocalZOrder(0);
    EXPECT_EQ(at(drawNode(root, 4, 4), 0, 0), BLUE);
    back->setVisible(false);
    EXPECT_EQ(at(drawNode(root, 4, 4), 0, 0), WHITE);
    // Only the hidden back sprite reached this far; the front one is 2x2.
    EXPECT_EQ(at(drawNode(root, 4, 4), 3, 3), 0u);

    front->setOpacity(128);
    EXPECT_EQ(alphaOf(at(drawNode(root, 4, 4), 0, 0)), 128u);
    // Restored to full so that the 64 below can come only from the parent.
    front->setOpacity(255);
    root->setCascadeOpacityEnabled(true);
    root->setOpacity(64);
    EXPECT_EQ(alphaOf(at(drawNode(root, 4, 4), 0, 0)), 64u);
}

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetInsideTheUntrimmedBox) {
    Texture2D* t = TextureCache::getInstance()->addImage("quad.png");
    t->setAliasTexParameters();
    // The red quadrant as a 2x2 trim of a 6x6 picture, pushed right 1 and up 1 from the centre.
    SpriteFrame* frame = SpriteFrame::createWithTexture(t, Rect(0, 0, 2, 2), false, Vec2(1, 1), Size(6, 6));
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(s->getContentSize(), Size(6, 6));
    // Centring leaves (6 - 2) / 2 = 2 on each side, and the frame's offset of 1 makes it 3. The
    // trim then covers points 3 and 4, with 2 and 5 left empty.
    EXPECT_EQ(s->getOffsetPosition(), Vec2(3, 3));
    s->setAnchorPoint(Vec2::ZERO);
    Image out = drawNode(s, 6, 6);
    EXPECT_EQ(at(out, 3, 3), RED);
    EXPECT_EQ(at(out, 4, 4), RED);
    EXPECT_EQ(at(out, 2, 2), 0u);
    EXPECT_EQ(at(out, 5, 5), 0u);
    // Flipped in x the trim mirrors to the left of the centre.
    s->setFlippedX(true);
    // The x offset changes sign, 2 - 1 = 1, while y keeps 2 + 1 = 3.
    EXPECT_EQ(s->getOffsetPosition(), Vec2(1, 3));
    EXPECT_EQ(at(drawNode(s, 6, 6), 1, 3), RED);
}
