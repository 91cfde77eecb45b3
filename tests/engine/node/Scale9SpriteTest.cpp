/*
 * Draws a nine-slice sprite into an off-screen image and reads single pixels back to see which
 * part of the picture landed there. The first test stretches a coloured 9x9 patch, stored plain
 * and stored turned, and looks just inside the borders between the parts. The second does no
 * drawing and checks the sizes, the cap insets and the creations that answer null. Points given to
 * at() count y from the bottom.
 */
#include <gtest/gtest.h>

#include "engine/node/Scale9Sprite.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RenderTestUtil.h"

using namespace engine;
using namespace rendertest;

namespace {

// 9x9 picture: 3x3 red corners, green edges, blue centre.
Image ninePatch() {
    Image image(9, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool edgeX = x < 3 || x > 5, edgeY = y < 3 || y > 5;
            // Outside the middle band in both directions makes a corner, in one direction an edge,
            // in neither the centre: (1, 7) is red, (4, 7) green, (4, 4) blue.
            image.data()[y * 9 + x] = edgeX && edgeY ? RED : (edgeX || edgeY) ? GREEN : BLUE;
        }
    }
    return image;
}

}  // namespace

TEST(Scale9SpriteTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch) {
    struct Case {
        const char* name;
        bool rotated;
    } cases[] = {{"plain texture", false}, {"rotated atlas frame", true}};
    for (const Case& c : cases) {
        Texture2D* texture = new Texture2D();
        Image picture = ninePatch();
        if (c.rotated) {
            // Stored turned clockwise: atlas (8 - v, u) holds picture (u, v).
            Image stored(9, 9);
            // For example the picture's top-left texel (0, 0) goes to column 8 of row 0, and its
            // bottom-left (0, 8) to column 0 of row 0.
            for (int v = 0; v < 9; ++v)
                for (int u = 0; u < 9; ++u) stored.data()[u * 9 + (8 - v)] = picture.pixel(u, v);
            picture = stored;
        }
        texture->initWithImage(picture);
        texture->setAliasTexParameters();
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, Rect(0, 0, 9, 9), c.rotated, Vec2::ZERO, Size(9, 9));
        // Gives up the reference from new; the frame still draws from the texture below.
        texture->release();
        Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame, Rect(3, 3, 3, 3));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getOriginalSize(), Size(9, 9));
        // The caps stay 3 points, so the centre grows from 3x3 to 24x15: x from 3 to 27 and y from
        // 3 to 18.
        s->setPreferredSize(Size(30, 21));
        EXPECT_EQ(s->getContentSize(), Size(30, 21));
        s->setAnchorPoint(Vec2::ZERO);
        Image out = drawNode(s, 30, 21);
        for (const Vec2& corner : {Vec2(0.5f, 0.5f), Vec2(2.5f, 2.5f), Vec2(29.5f, 20.5f), Vec2(27.5f, 0.5f)}) {
            EXPECT_EQ(at(out, corner.x, corner.y), RED) << c.name << " " << corner.x << "," << corner.y;
        }
        EXPECT_EQ(at(out, 3.5f, 0.5f), GREEN) << c.name;    // bottom edge begins after 3 points
        EXPECT_EQ(at(out, 26.5f, 20.5f), GREEN) << c.name;  // top edge ends 3 points before the end
        EXPECT_EQ(at(out, 0.5f, 10.5f), GREEN) << c.name;   // left edge
        EXPECT_EQ(at(out, 15.5f, 10.5f), BLUE) << c.name;   // centre
        EXPECT_EQ(at(out, 3.5f, 3.5f), BLUE) << c.name;
    }
}

TEST(Scale9SpriteTest, FromASpriteUsesItsWholePictureAndDefaultsToThirds) {
    Texture2D* texture = new Texture2D();
    texture->initWithImage(ninePatch());
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release();
    Scale9Sprite* s = Scale9Sprite::create(sprite, Rect::ZERO, Rect(2, 2, 5, 5));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(9, 9));
    EXPECT_EQ(s->getCapInsets(), Rect(2, 2, 5, 5));
    // A zero rectangle asks for the default, a third of the 9-point side for each part.
    s->setCapInsets(Rect::ZERO);
    EXPECT_EQ(s->getCapInsets(), Rect(3, 3, 3, 3));
    // Insets reaching past the picture are kept inside it.
    s->setCapInsets(Rect(4, 4, 20, 20));
    // The origin stays at 4, and the size is cut to the 9 - 4 = 5 points left.
    EXPECT_EQ(s->getCapInsets(), Rect(4, 4, 5, 5));
    EXPECT_EQ(Scale9Sprite::create(nullptr, Rect::ZERO, Rect::ZERO), nullptr);
    EXPECT_EQ(Scale9Sprite::create("no-such-file.png"), nullptr);
}
