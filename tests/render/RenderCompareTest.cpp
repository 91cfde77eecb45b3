/*
 * Draws small scenes once with cairo and once with GLES 2 and fails when the two pictures differ
 * by more than the tolerance. Each test builds a node tree and hands it to expectAlike, which
 * renders it twice, saves and compares the results and checks that the scene is not blank. The
 * GLES context is opened before a test and closed after it; where none can be had, the tests are
 * skipped. Since one tree serves both renderers, drawing it must not change what it shows the
 * second time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/base/RefPtr.h"
#include "engine/node/DrawNode.h"
#include "engine/node/Label.h"
#include "engine/node/Node.h"
#include "engine/node/RenderTexture.h"
#include "engine/node/Scale9Sprite.h"
#include "engine/node/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "tests/render/GlesTestContext.h"
#include "tests/render/PixelCompare.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using rendercompare::comparePictures;

namespace {

// A 64x64 picture with detail at every scale: soft disc, hard stripes, a half-transparent
// corner and a transparent rim (premultiplied).
Image testPicture() {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float dx = x - 31.5f, dy = y - 31.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // The rim fades over three pixels: radius 29.5 gives 255 * 1.5 / 3, cut to 127.
            uint32_t a = r < 28 ? 255 : r < 31 ? uint32_t(255 * (31 - r) / 3) : 0;
            uint32_t red = (x / 8) % 2 ? 230 : 40, green = uint32_t(4 * y), blue = (y / 4) % 2 ? 200 : 20;
            // Testing `a` keeps the corner outside the disc fully transparent instead of lifting
            // it to 128.
            if (x > 44 && y > 44 && a) a = 128;
            // Captures `a` by value, so it has to come after the last change of alpha. Adding 127
            // rounds to the nearest level: 230 at alpha 128 becomes 29567 / 255 = 115, and at
            // alpha 255 a colour stays as it is.
            auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            image.data()[y * 64 + x] = a << 24 | pm(red) << 16 | pm(green) << 8 | pm(blue);
        }
    }
    return image;
}

Texture2D* pictureTexture(bool mipmapped) {
    Texture2D* texture = Texture2D::create(testPicture());
    if (mipmapped) {
        // The smaller levels are made before the filter that reads them is set. GLES 2 itself
        // builds mipmaps only for sides that are powers of two, which the 64x64 picture meets.
        texture->generateMipmap();
        texture->setTexParameters(
            {Texture2D::LINEAR_MIPMAP_LINEAR, Texture2D::LINEAR, Texture2D::CLAMP_TO_EDGE, Texture2D::CLAMP_TO_EDGE});
    }
    return texture;
}

class RenderCompareTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so close() is
        // also called after a failed open().
        if (!gl.open(&why)) GTEST_SKIP() << "no headless GLES 2 context on this machine: " << why;
    }
    void TearDown() override { gl.close(); }

    // Draws `scene` with both renderers, saves the pictures and checks the tolerance.
    void expectAlike(const std::string& name, Node* scene, int w, int h, float scale = 1, uint32_t clear = 0) {
        const Image cairo = rendercompare::drawWithCairo(scene, w, h, scale, clear);
        const Image gles = rendercompare::drawWithGles(gl.device(), scene, w, h, scale, clear);
        // Saved before the check, so that a failing scene leaves its pictures to look at.
        rendercompare::savePictures(name, cairo, gles);
        // Cairo's picture is the reference, so its edges alone decide which pixels are judged
        // leniently.
        const rendercompare::PixelDiff diff = comparePictures(cairo, gles);
        EXPECT_TRUE(rendercompare::withinTolerance(diff)) << name << ": " << rendercompare::describe(diff);
        std::printf("%s: %s\n", name.c_str(), rendercompare::describe(diff).c_str());
        // Something was drawn: a blank GLES picture would not pass against a drawn one, but a
        // blank scene would pass against itself.
        EXPECT_GT(drawnPixels(cairo, clear), 0) << name;
    }
    // Compares raw pixel values, so `clear` has to be packed as the image data is, with alpha in
    // the top byte.
    static int drawnPixels(const Image& image, uint32_t clear) {
        int n = 0;
        for (int i = 0; i < image.width() * image.height(); ++i) n += image.data()[i] != clear;
        return n;
    }

    rendercompare::GlesTestContext gl;
};

TEST_F(RenderCompareTest, SpritesRotatedScaledTintedAndHalfTransparent) {
    Node* root = Node::create();
    struct Case {
        float x, y, rotation, scale;
        Color3B tint;
        uint8_t opacity;
        bool mipmapped, flipX;
    };
    const Case cases[] = {
        {40, 40, 0, 1, Color3B::WHITE, 255, false, false},             // whole-pixel copy
        {120, 40, 30, 1, Color3B::WHITE, 255, false, false},           // turned
        {200, 40, 0, 1.6f, Color3B::WHITE, 255, false, true},          // enlarged, flipped
        {40, 120, 0, 0.4f, Color3B::WHITE, 255, true, false},          // shrunk through mipmaps
        {110, 120, 45, 0.55f, Color3B::WHITE, 255, true, false},       // shrunk and turned
        {180, 120, -15, 1, Color3B(255, 120, 40), 255, false, false},  // tinted
        {250, 120, 10, 1.2f, Color3B::WHITE, 128, false, false},       // half transparent
        {250, 200, 0, 1, Color3B(80, 200, 255), 160, false, false},    // both
    };
    for (const Case& c : cases) {
        // Each sprite gets a texture of its own, since the filter belongs to the texture and just
        // the two shrunk cases use mipmaps.
        Sprite* s = Sprite::createWithTexture(pictureTexture(c.mipmapped));
        s->setPosition(Vec2(c.x, c.y));
        s->setRotation(c.rotation);
        s->setScale(c.scale);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        s->setFlippedX(c.flipX);
        root->addChild(s);
    }
    expectAlike("sprites", root, 300, 240, 1, 0xff303840u);
}

TEST_F(RenderCompareTest, NineSliceStretched) {
    Node* root = Node::create();
    Texture2D* texture = pictureTexture(false);
    for (int i = 0; i < 3; ++i) {
        // The middle of 32 starting at 16 leaves borders of 16 on each side of the 64 pixel
        // picture. The sizes run 80x50, 130x70 and 180x90, so the middle stretches by a different
        // amount along each axis.
        Scale9Sprite* nine =
            Scale9Sprite::create(Sprite::createWithTexture(texture), Rect(0, 0, 64, 64), Rect(16, 16, 32, 32));
        ASSERT_NE(nine, nullptr);
        nine->setContentSize(Size(80.0f + 50 * i, 50.0f + 20 * i));
        nine->setPosition(Vec2(60.0f + 90 * i, 90));
        root->addChild(nine);
    }
    expectAlike("nine-slice", root, 320, 180, 1, 0xffffffffu);
}

TEST_F(RenderCompareTest, LabelsWithCjkText) {
    Node* root = Node::create();
    const char* texts[] = {"你好，世界 Hello", "换装小屋 ありがとう", "12:45 ✓ 好友"};
    for (int i = 0; i < 3; ++i) {
        // Sizes 18, 24 and 30; the second label is tinted and the third turned, so glyphs are also
        // sampled off the pixel grid.
        Label* label = Label::createWithSystemFont(texts[i], "", 18.0f + 6 * i);
        label->setPosition(Vec2(150, 40.0f + 50 * i));
        label->setColor(i == 1 ? Color3B(200, 40, 90) : Color3B::WHITE);
        if (i == 2) label->setRotation(8);
        root->addChild(label);
    }
    expectAlike("labels-cjk", root, 300, 180, 1, 0xff202020u);
}

TEST_F(RenderCompareTest, ClippingLayoutAndScrollView) {
    Node* root = Node::create();
    Layout* straight = Layout::create();
    straight->setClippingEnabled(true);
    straight->setContentSize(Size(90, 70));
    straight->setPosition(Vec2(10, 20));
    straight->setBackgroundColor(Color4B(40, 80, 160, 255));
    Sprite* inside = Sprite::createWithTexture(pictureTexture(false));
    // The picture becomes 96 wide, 48 to each side of (80, 60): it ends at 128 and 108 while the
    // layout ends at 90 and 70.
    inside->setScale(1.5f);
    inside->setPosition(Vec2(80, 60));  // reaches past the right and top edges
    straight->addChild(inside);
    root->addChild(straight);

    // A turned clip goes through the stencil.
    Layout* turned = Layout::create();
    turned->setClippingEnabled(true);
    turned->setContentSize(Size(70, 70));
    turned->setPosition(Vec2(170, 40));
    turned->setRotation(20);
    Sprite* big = Sprite::createWithTexture(pictureTexture(false));
    // The opaque disc grows from radius 28 to 50.4, just past the 49.5 from the clip's centre to
    // its corners, so the outline seen is the clip's and not the picture's.
    big->setScale(1.8f);
    big->setPosition(Vec2(35, 35));
    turned->addChild(big);
    root->addChild(turned);

    ScrollView* scroll = ScrollView::create();
    scroll->setContentSize(Size(120, 80));
    scroll->setInnerContainerSize(Size(120, 300));
    scroll->setPosition(Vec2(260, 10));
    for (int i = 0; i < 5; ++i) {
        Sprite* row = Sprite::createWithTexture(pictureTexture(false));
        row->setPosition(Vec2(60, 30.0f + 60 * i));
        scroll->addChild(row);
    }
    // Moves the row centres from 30, 90, 150, 210 and 270 to -65, -5, 55, 115 and 175. With rows
    // 64 high and a view from 0 to 80, the second and third rows are cut at its borders and the
    // others fall outside.
    scroll->setInnerContainerPosition(Vec2(0, -95));
    root->addChild(scroll);
    expectAlike("clipping", root, 400, 140, 1, 0xff101010u);
}

TEST_F(RenderCompareTest, ShapesOfDrawNodes) {
    Node* root = Node::create();
    DrawNode* shapes = DrawNode::create();
    const Vec2 square[4] = {{20, 20}, {100, 20}, {100, 90}, {20, 90}};
    shapes->drawPolygon(square, 4, Color4F(0.2f, 0.6f, 0.9f, 0.7f), 2, Color4F(1, 1, 0, 1));
    shapes->drawSolidRect(Vec2(120, 20), Vec2(180, 60), Color4F(1, 0.3f, 0.3f, 1));
    // Runs askew, unlike the rectangle's sides, so its borders cross pixels at changing fractions.
    shapes->drawSegment(Vec2(200, 20), Vec2(260, 90), 6, Color4F(0.3f, 1, 0.4f, 1));
    shapes->drawDot(Vec2(150, 90), 12, Color4F(1, 1, 1, 0.5f));
    root->addChild(shapes);
    expectAlike("shapes", root, 280, 120, 1, 0xff000000u);
}

// A node that draws a render texture while the frame is being drawn (inside a turned clip),
// then draws the texture's sprite: the frame's framebuffer, clip and state come back after.
class SnapshotNode : public Node {
public:
    static SnapshotNode* create() {
        auto* n = new SnapshotNode();
        n->autorelease();
        n->_rt.reset(RenderTexture::create(64, 64));
        return n;
    }
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        // What is visited between here and end() goes into the texture. The sprite is made anew on
        // each draw, and the scene is drawn once by each renderer, so nothing is carried from one
        // to the other.
        _rt->beginWithClear(0.1f, 0.4f, 0.2f, 1);
        Sprite* s = Sprite::createWithTexture(pictureTexture(false));
        s->setPosition(Vec2(32, 32));
        s->setRotation(15);
        _rt->visitNode(s);
        _rt->end();
        // Only after end() does drawing go to the frame again; the node's own transform puts the
        // texture's picture in its place.
        _rt->visit(renderer, transform);
    }

private:
    RefPtr<RenderTexture> _rt;
};

TEST_F(RenderCompareTest, RenderTextureDrawnDuringTheFrameInsideAClip) {
    Node* root = Node::create();
    Layout* turned = Layout::create();
    turned->setClippingEnabled(true);
    turned->setContentSize(Size(90, 90));
    turned->setPosition(Vec2(40, 20));
    turned->setRotation(12);
    SnapshotNode* snapshot = SnapshotNode::create();
    snapshot->setPosition(Vec2(40, 40));
    turned->addChild(snapshot);
    Sprite* after = Sprite::createWithTexture(pictureTexture(false));
    after->setPosition(Vec2(10, 80));  // drawn after the snapshot, still clipped
    turned->addChild(after);
    root->addChild(turned);
    // Not a child of the turned layout: a clip left in force after the layout would cut or hide
    // this sprite.
    Sprite* outside = Sprite::createWithTexture(pictureTexture(false));
    outside->setPosition(Vec2(190, 60));
    root->addChild(outside);
    expectAlike("render-texture-in-frame", root, 240, 140, 1, 0xff000000u);
}

}  // namespace
