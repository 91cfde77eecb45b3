#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/armature/ArmatureTestEnv.h"

using namespace armaturetest;
using engine::Armature;

namespace {

class ArmatureDrawTest : public ArmatureTestBase {
protected:
    // Draws `armature` into a 200 x 100 picture, one pixel per point, and reads it back from PNG.
    engine::Image draw(Armature* armature, const std::string& name) {
        engine::Image frame(200, 100);
        {
            engine::CairoRenderer renderer(frame, 1, 1, 100);
            armature->visit(renderer, engine::AffineTransform::IDENTITY);
        }
        const std::string path = dir.path() + name;
        EXPECT_TRUE(frame.savePNG(path));
        engine::Image back;
        EXPECT_TRUE(back.loadPNG(path));
        return back;
    }
    // Pixel at design point (x, y), y up.
    static uint32_t at(const engine::Image& image, float x, float y) { return image.pixel(int(x), int(100 - y)); }
};

// Initial pose: body at (100, 0) with anchor (32, 0), its trimmed 60 x 50 quad at x 70…130,
// y 4…54; the arm turned 30° clockwise about (130, 40) and drawn above the body (z 2 > 1).
TEST_F(ArmatureDrawTest, TwoBonesLandWhereTheMathsSays) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    const engine::Image image = draw(armature, "pose.png");
    EXPECT_EQ(at(image, 100.5f, 29.5f), kBodyPixel);  // body centre
    EXPECT_EQ(at(image, 71.5f, 5.5f), kBodyPixel);    // near the trimmed quad's bottom-left
    EXPECT_EQ(at(image, 68.5f, 30.5f), 0u);           // inside the untrimmed box, outside the trim
    EXPECT_EQ(at(image, 100.5f, 2.5f), 0u);
    // Arm picture point v, minus the anchor (10, 4), turned 30° clockwise, plus (130, 40).
    auto armPoint = [](float vx, float vy) {
        const float x = vx - 10, y = vy - 4;
        return engine::Vec2(0.8660254f * x + 0.5f * y + 130, -0.5f * x + 0.8660254f * y + 40);
    };
    const engine::Vec2 middle = armPoint(10, 21), top = armPoint(10, 36), overBody = armPoint(6, 8);
    EXPECT_EQ(at(image, middle.x, middle.y), kArmPixel);
    EXPECT_EQ(at(image, top.x, top.y), kArmPixel);            // leans right: clockwise
    EXPECT_EQ(at(image, overBody.x, overBody.y), kArmPixel);  // above the body where they overlap
    EXPECT_EQ(at(image, 2 * 130 - top.x, top.y), 0u);         // the counter-clockwise mirror is empty
    EXPECT_EQ(at(image, 10, 90), 0u);

    // Hidden arm: only the body is drawn.
    armature->getBone("arm")->changeDisplayWithIndex(-1, true);
    const engine::Image hidden = draw(armature, "hidden.png");
    EXPECT_EQ(at(hidden, middle.x, middle.y), 0u);
    EXPECT_EQ(at(hidden, overBody.x, overBody.y), kBodyPixel);
}

TEST_F(ArmatureDrawTest, KeyColourTintsAndArmatureOpacityApplies) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("wave", 0);
    armature->update(waveTicks(200.0 / 19.0));  // key 10: alpha 200, green and blue 128
    const engine::Bone* arm = armature->getBone("arm");
    const engine::Vec2 middle = engine::applyAffine(engine::Vec2(0, 17), arm->getNodeToArmatureTransform());
    engine::Image image = draw(armature, "tinted.png");
    uint8_t rgba[4];
    image.straightRGBA(int(middle.x), int(100 - middle.y), rgba);
    EXPECT_NEAR(rgba[0], 255, 2);
    EXPECT_NEAR(rgba[3], 200, 2);

    armature->setOpacity(128);
    image = draw(armature, "faded.png");
    image.straightRGBA(int(middle.x), int(100 - middle.y), rgba);
    EXPECT_NEAR(rgba[3], 200 * 128 / 255, 3);
}

// An armature shown as a bone's display fades with the armature that shows it, as its pictures do.
TEST_F(ArmatureDrawTest, ANestedArmatureDisplayFadesWithItsHost) {
    ASSERT_NE(createDemo(), nullptr);
    ASSERT_TRUE(registerExport("host.ExportJson", R"({
  "armature_data": [ { "name": "host", "version": 1.6, "bone_data": [
    { "name": "hand", "x": 0.0, "y": 0.0, "display_data": [ { "name": "demo", "displayType": 1 } ] } ] } ],
  "animation_data": [ { "name": "host", "mov_data": [] } ]
})"));
    Armature* host = Armature::create("host");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->getBone("hand")->getChildArmature(), nullptr);
    uint8_t rgba[4];
    draw(host, "host.png").straightRGBA(100, 100 - 30, rgba);
    EXPECT_EQ(rgba[3], 255);  // the nested body, where the demo draws it
    host->setOpacity(128);
    draw(host, "host_faded.png").straightRGBA(100, 100 - 30, rgba);
    EXPECT_NEAR(rgba[3], 128, 2);
}

// Atlas textures with mipmaps and trilinear filtering are minified from their mipmap levels.
TEST_F(ArmatureDrawTest, ScaledDrawingHonoursTheAtlasTextureParameters) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    armature->setScale(0.25f);
    auto drawStats = [&] {
        engine::Image frame(200, 100);
        engine::CairoRenderer renderer(frame, 1, 1, 100);
        armature->visit(renderer, engine::AffineTransform::IDENTITY);
        return renderer.stats();
    };
    EXPECT_EQ(drawStats().mipmappedQuads, 0u);
    engine::Texture2D* texture =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("parts/arm.png")->getTexture();
    texture->generateMipmap();
    engine::Texture2D::TexParams params;
    params.minFilter = engine::Texture2D::LINEAR_MIPMAP_LINEAR;
    params.magFilter = engine::Texture2D::LINEAR;
    texture->setTexParameters(params);
    EXPECT_EQ(drawStats().mipmappedQuads, 2u);  // body and arm share the atlas
}

}  // namespace
