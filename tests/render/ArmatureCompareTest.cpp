/*
 * Draws one tree of demo armatures twice, with cairo and through GLES, and expects the two
 * pictures to agree within the tolerance. The fixture sets up the armature base first and the GLES
 * context on top of it, and takes them down in reverse. Both draws visit the same root with the
 * same size, scale and background, so the renderer is what differs between them.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/node/Node.h"
#include "tests/engine/armature/ArmatureTestEnv.h"
#include "tests/render/GlesTestContext.h"
#include "tests/render/PixelCompare.h"

using namespace engine;

namespace {

class ArmatureCompareTest : public armaturetest::ArmatureTestBase {
protected:
    void SetUp() override {
        ArmatureTestBase::SetUp();
        std::string why;
        // A skip here keeps the test body from running, but TearDown still runs and closes a
        // context that never opened.
        if (!gl.open(&why)) GTEST_SKIP() << "no headless GLES 2 context on this machine: " << why;
    }
    void TearDown() override {
        gl.close();
        ArmatureTestBase::TearDown();
    }
    rendercompare::GlesTestContext gl;
};

// The demo armature (a frame stored turned in its atlas, a bone turned against its parent)
// upright, shrunk, turned, fading out and nested as the display of another armature's bone.
TEST_F(ArmatureCompareTest, ArmaturesTurnedShrunkFadingAndNested) {
    Node* root = Node::create();
    struct Case {
        float x, y, scale, rotation;
        uint8_t opacity;
    };
    const Case cases[] = {
        {60, 10, 1, 0, 255}, {170, 20, 0.6f, 20, 255}, {250, 10, 1.3f, -10, 120}, {80, 110, 0.35f, 0, 200}};
    for (const Case& c : cases) {
        Armature* a = createDemo();
        ASSERT_NE(a, nullptr);
        a->setPosition(Vec2(c.x, c.y));
        a->setScale(c.scale);
        a->setRotation(c.rotation);
        a->setCascadeOpacityEnabled(true);
        a->setOpacity(c.opacity);
        root->addChild(a);
    }
    Armature* outer = createDemo();
    Armature* inner = createDemo();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    inner->setScale(0.5f);
    // The nested armature goes in at index 1, and the next call switches the bone to that index.
    outer->getBone("arm")->addDisplay(inner, 1);
    outer->getBone("arm")->changeDisplayWithIndex(1, true);
    outer->setPosition(Vec2(190, 105));
    outer->setScale(0.7f);
    root->addChild(outer);

    const Image cairo = rendercompare::drawWithCairo(root, 320, 180, 1, 0xff406080u);
    const Image gles = rendercompare::drawWithGles(gl.device(), root, 320, 180, 1, 0xff406080u);
    rendercompare::savePictures("armatures", cairo, gles);
    const rendercompare::PixelDiff diff = rendercompare::comparePictures(cairo, gles);
    std::printf("armatures: %s\n", rendercompare::describe(diff).c_str());
    EXPECT_TRUE(rendercompare::withinTolerance(diff)) << rendercompare::describe(diff);
    // Rows count from the top and node positions from the bottom, so height 30 is row 150.
    EXPECT_EQ(cairo.pixel(160, 180 - 30), armaturetest::kBodyPixel);  // the first body is drawn
}

}  // namespace
