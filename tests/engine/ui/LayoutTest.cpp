/*
 * Draws layout panels off screen and checks single pixels for background fill, child clipping and
 * opacity. Each check renders the panel directly into a new image, without adding it to the
 * running scene, and reads one point back with y counted upwards.
 */
#include "engine/render/CairoRenderer.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Layout;
using engine::Size;

class LayoutTest : public UiFixture {
protected:
    // Draws `root` into a fresh 100 x 100 picture, one pixel per point.
    static engine::Image render(engine::Node* root) {
        engine::Image image(100, 100);
        {
            // The inner block destroys the renderer before the image is returned and read.
            engine::CairoRenderer renderer(image, 1, 1, 100);
            root->visit(renderer, engine::AffineTransform::IDENTITY);
        }
        return image;
    }
    // Straight RGBA of the pixel at point (x, y), y counted up from the bottom.
    static std::vector<int> at(const engine::Image& image, int x, int y) {
        uint8_t rgba[4];
        // Image rows count down from the top, so point y = 0 is row 99; the 99 is tied to the
        // 100-pixel height used in render.
        image.straightRGBA(x, 99 - y, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

TEST_F(LayoutTest, FillsItsBackgroundAndClipsItsChildren) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(40, 40));
    panel->setPosition(10, 10);
    panel->setBackgroundColor(engine::Color4B(255, 0, 0, 255));
    Layout* child = Layout::create();
    child->setContentSize(Size(60, 20));
    child->setPosition(20, 5);  // reaches x = 90 on screen, beyond the panel's x = 50
    child->setBackgroundColor(engine::Color4B(0, 0, 255, 255));
    panel->addChild(child);

    struct Case {
        bool clipping;
        int x, y;
        std::vector<int> rgba;
    };
    const std::vector<int> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, none{0, 0, 0, 0};
    // The panel covers 10 to 50 on both axes and the child x 30 to 90, y 15 to 35. Point (70, 20)
    // is therefore on the child but off the panel, and is the one whose colour changes with
    // clipping.
    const Case cases[] = {
        {false, 15, 45, red}, {false, 35, 20, blue}, {false, 70, 20, blue}, {false, 5, 5, none},
        {true, 15, 45, red},  {true, 35, 20, blue},  {true, 70, 20, none},  {true, 60, 45, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.clipping ? "clipping " : "") << c.x << "," << c.y);
        panel->setClippingEnabled(c.clipping);
        EXPECT_EQ(at(render(panel), c.x, c.y), c.rgba);
    }
}

TEST_F(LayoutTest, OpacityFadesTheBackground) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(100, 100));
    panel->setBackgroundColor(engine::Color4B(0, 255, 0, 255));
    panel->setOpacity(128);
    // Index 3 is alpha: an opaque background at opacity 128 of 255 should give about 128, with one
    // step allowed for rounding.
    EXPECT_NEAR(at(render(panel), 50, 50)[3], 128, 1);
    panel->removeBackgroundColor();
    EXPECT_EQ(at(render(panel), 50, 50)[3], 0);
}

}  // namespace
