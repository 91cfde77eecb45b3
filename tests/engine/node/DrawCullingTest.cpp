// Culling in the node visit: what lies wholly outside the frame is not visited, what reaches in
// by any transform, child or picture is, and the pictures are the same with culling off.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/DrawCulling.h"
#include "engine/node/DrawNode.h"
#include "engine/node/Label.h"
#include "engine/node/LayerColor.h"
#include "engine/node/RenderTexture.h"
#include "engine/node/Scale9Sprite.h"
#include "engine/node/Sprite.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/CullingCompare.h"

using namespace engine;

namespace {

// Ordered comparisons with this value are all false, so it stands for bounds whose place can't be
// decided. Such bounds must count as meeting the frame: a node is drawn for nothing rather than
// lost.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using cullingtest::solidTexture;

// The position is that of the sprite's middle: a 10 x 10 texture at (20, 20) covers 15 to 25 on
// both axes. The distances in the cases below are worked out from this.
Sprite* sprite(const RefPtr<Texture2D>& texture, Vec2 position) {
    Sprite* s = Sprite::createWithTexture(texture.get());
    s->setPosition(position);
    return s;
}

// Quads the renderer drew for a visit of `node` onto a w x h target.
size_t quadsDrawn(Node* node, int w, int h) {
    Image target(w, h);
    // One pixel to a point, with the height in points given so that y = 0 lies at the bottom row.
    CairoRenderer renderer(target, 1, 1, float(h));
    std::vector<DrawnQuad> quads;
    // Counting recorded quads, not pixels, tells a sprite that was never visited from one that was
    // drawn wholly off the target, since neither leaves a mark on the image.
    renderer.setRecording(&quads);
    node->visit(renderer, AffineTransform::IDENTITY);
    return quads.size();
}

// Holds the textures for as long as a test runs. Both are opaque and 10 x 10, so an unscaled
// sprite that lies wholly in view colours exactly 100 pixels.
class DrawCullingTest : public CoreFixture {
protected:
    RefPtr<Texture2D> red = solidTexture(10, 10, 0xffff0000u);
    RefPtr<Texture2D> blue = solidTexture(10, 10, 0xff0000ffu);
};

}  // namespace

// Two values are special: joining "nothing" leaves the other side as it is, and joining "anywhere"
// gives "anywhere". A transform must give the box round all four corners. Turned by 45 degrees,
// (10, 0) goes to (7.07, -7.07) and (10, 10) to (14.14, 0), so the box starts at y = -7.07.
TEST(DrawnBoundsTest, OperationsNeverLoseADrawnPoint) {
    const DrawnBounds nothing = DrawnBounds::nothing(), anywhere = DrawnBounds::anywhere();
    const DrawnBounds a = DrawnBounds::of(Rect(0, 0, 10, 10)), b = DrawnBounds::of(Rect(20, 5, 5, 20));
    // The operations run while the table is built; the loop only compares. In "scaled and moved",
    // x from 0 to 10 becomes 5 to 25, and y becomes 5 down to -25, so the mirrored edges must be
    // put back in order.
    struct Case {
        const char* name;
        DrawnBounds got, want;
    } cases[] = {
        {"nothing and a rect", nothing.unitedWith(a), a},
        {"a rect and nothing", a.unitedWith(nothing), a},
        {"anything and anywhere", a.unitedWith(anywhere), anywhere},
        {"anywhere and nothing", anywhere.unitedWith(nothing), anywhere},
        {"two rects", a.unitedWith(b), DrawnBounds::of(Rect(0, 0, 25, 25))},
        {"a negative size is turned round", DrawnBounds::of(Rect(10, 10, -10, -5)), DrawnBounds::of(Rect(0, 5, 10, 5))},
        {"clipped", a.clippedTo(Rect(5, -5, 20, 10)), DrawnBounds::of(Rect(5, 0, 5, 5))},
        {"clipped away", a.clippedTo(Rect(30, 30, 5, 5)), nothing},
        {"anywhere clipped is the clip", anywhere.clippedTo(Rect(1, 2, 3, 4)), DrawnBounds::of(Rect(1, 2, 3, 4))},
        {"nothing stays nothing", nothing.clippedTo(Rect(0, 0, 5, 5)).grownBy(3), nothing},
        {"grown", a.grownBy(1), DrawnBounds::of(Rect(-1, -1, 12, 12))},
        {"turned 45 degrees about the origin",
         a.transformedBy(makeAffine(0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f, 0, 0)),
         DrawnBounds::of(Rect(0, -7.0710678f, 14.142136f, 14.142136f))},
        {"scaled and moved", a.transformedBy(makeAffine(2, 0, 0, -3, 5, 5)), DrawnBounds::of(Rect(5, -25, 20, 30))},
    };
    // The two special states are compared first and end the check, because edges are only worth
    // comparing for a real rectangle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.got.isNothing(), c.want.isNothing());
        ASSERT_EQ(c.got.isAnywhere(), c.want.isAnywhere());
        if (c.want.isNothing() || c.want.isAnywhere()) continue;
        // Edges are compared with a tolerance, as the 45 degree factors are rounded and the
        // products are floats.
        EXPECT_NEAR(c.got.rect().getMinX(), c.want.rect().getMinX(), 1e-4);
        EXPECT_NEAR(c.got.rect().getMinY(), c.want.rect().getMinY(), 1e-4);
        EXPECT_NEAR(c.got.rect().getMaxX(), c.want.rect().getMaxX(), 1e-4);
        EXPECT_NEAR(c.got.rect().getMaxY(), c.want.rect().getMaxY(), 1e-4);
    }

    // Meeting errs towards drawing: a shared edge at x = 10 counts, while a gap of half a point in
    // y does not. "Nothing" meets no bounds, not even "anywhere".
    struct Meet {
        const char* name;
        DrawnBounds x, y;
        bool meets;
    } meets[] = {
        {"overlapping", a, DrawnBounds::of(Rect(5, 5, 10, 10)), true},
        {"touching edges", a, DrawnBounds::of(Rect(10, 0, 5, 5)), true},
        {"apart in x", a, b, false},
        {"apart in y", a, DrawnBounds::of(Rect(0, 10.5f, 10, 10)), false},
        {"nothing meets nothing", nothing, anywhere, false},
        {"anywhere meets a rect", anywhere, b, true},
        {"a value that is no number meets", DrawnBounds::of(Rect(kNaN, 0, 1, 1)), a, true},
    };
    // The answer must not depend on which side is the node and which the frame, so each pair is
    // asked in both orders.
    for (const Meet& m : meets) {
        EXPECT_EQ(m.x.meets(m.y), m.meets) << m.name;
        EXPECT_EQ(m.y.meets(m.x), m.meets) << m.name << " (swapped)";
    }
}

TEST_F(DrawCullingTest, ANodeFarOutsideTheFrameIsNotDrawn) {
    Node* root = Node::create();
    root->addChild(sprite(red, Vec2(20, 20)));
    root->addChild(sprite(blue, Vec2(10000, 20)));
    root->addChild(sprite(blue, Vec2(20, -5000)));

    // The counter runs on across draws and tests, so only the difference from a reading taken just
    // before means something.
    const size_t before = DrawCulling::skippedCount();
    EXPECT_EQ(quadsDrawn(root, 40, 40), 1u);
    EXPECT_EQ(DrawCulling::skippedCount() - before, 2u);
    {
        // The guard lasts to the end of this block, so the comparison after it starts with culling
        // on again.
        const cullingtest::CullingOff off;
        EXPECT_EQ(quadsDrawn(root, 40, 40), 3u) << "without culling every sprite reaches the renderer";
    }
    // Equal pictures alone would also pass if both were empty; the 100 pixels of the red sprite,
    // which covers 15 to 25, rule that out.
    const cullingtest::TwoWays pictures = cullingtest::drawBothWays(root, 40, 40);
    EXPECT_EQ(cullingtest::differingPixels(pictures.culled, pictures.whole), 0u);
    EXPECT_EQ(cullingtest::drawnPixels(pictures.culled), 100u);
}

// Each node has its content box outside a 100 x 100 frame or reaches in only by its transform;
// the bounds follow the whole transform, its parent's included.
TEST_F(DrawCullingTest, BoundsFollowTheWholeTransform) {
    struct Case {
        const char* name;
        // Runs once the sprite hangs under the parent, both still at the origin. With its middle
        // at x = 108 the sprite covers 103 to 113 and misses the frame; at 104 it covers 99 to 109
        // and reaches in by one point.
        std::function<void(Node* parent, Sprite* s)> place;
        bool drawn;
    } cases[] = {
        {"just outside on the right", [](Node*, Sprite* s) { s->setPosition(108, 50); }, false},
        {"one point in on the right", [](Node*, Sprite* s) { s->setPosition(104, 50); }, true},
        {"scaled up from outside",
         [](Node*, Sprite* s) {
             // Unscaled it would cover 105 to 115. Three times as large about its middle it covers
             // 95 to 125.
             s->setPosition(110, 50);
             s->setScale(3);
         },
         true},
        {"long, pointing away",
         [](Node*, Sprite* s) {
             // Anchored at its right end and 80 long, the strip covers -85 to -5 and stays
             // outside. The next case turns this same strip.
             s->setAnchorPoint(Vec2(1, 0.5f));
             s->setPosition(-5, 50);
             s->setScaleX(8);
         },
         false},
        {"long, turned about its end into the frame",
         [](Node*, Sprite* s) {
             // The strip points left from its end at (-5, 50). A clockwise turn of 150 degrees
             // makes it point up and right, so the far end comes to about (64, 90).
             s->setAnchorPoint(Vec2(1, 0.5f));
             s->setPosition(-5, 50);
             s->setScaleX(8);
             s->setRotation(150);
         },
         true},
        {"skewed into the frame",
         [](Node*, Sprite* s) {
             // The sprite's lower edge is at y = 105. The skew moves its side edges, 5 points from
             // the middle, by 5 x tan 60 = 8.7, which brings one corner down to about 96.
             s->setPosition(50, 110);
             s->setSkewY(60);
         },
         true},
        {"mirrored about y into the frame",
         [](Node*, Sprite* s) {
             // It covers 103 to 113 until the half turn about y swings it over its left edge, to
             // 93 to 103.
             s->setAnchorPoint(Vec2(0, 0.5f));
             s->setPosition(103, 50);
             s->setRotation3D(0, 180, 0);
         },
         true},
        {"by its parent's scale",
         [](Node* p, Sprite* s) {
             // The sprite's own position is far outside 100 x 100. The parent's quarter scale
             // brings it to (95, 50) and makes it 2.5 points wide.
             p->setScale(0.25f);
             s->setPosition(380, 200);
         },
         true},
        {"by its parent's turn",
         [](Node* p, Sprite* s) {
             // The parent sits outside at x = 150 and its half turn sends the child's +100 to the
             // left, to (50, 50).
             p->setPosition(150, 50);
             p->setRotation(180);
             s->setPosition(100, 0);
         },
         true},
        {"parent moved far away",
         [](Node* p, Sprite* s) {
             // The reverse trap: the position reads as in view, but in the world the sprite is at
             // x = 5050.
             p->setPosition(5000, 0);
             s->setPosition(50, 50);
         },
         false},
        {"scaled to nothing in view",
         [](Node*, Sprite* s) {
             // The bounds shrink to the single point (50, 50). That point still meets the frame,
             // so the node is visited though it colours no pixel.
             s->setPosition(50, 50);
             s->setScale(0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* parent = Node::create();
        root->addChild(parent);
        Sprite* s = sprite(red, Vec2::ZERO);
        parent->addChild(s);
        c.place(parent, s);
        const cullingtest::TwoWays pictures = cullingtest::drawBothWays(root, 100, 100);
        EXPECT_EQ(cullingtest::differingPixels(pictures.culled, pictures.whole), 0u);
        // The skip count is the real test here. A node visited without need would still give equal
        // pictures, so only the count shows it.
        EXPECT_EQ(pictures.skipped == 0, c.drawn) << pictures.skipped << " subtrees skipped";
        // The sprite scaled to zero is visited but has no area, so it can't be asked for pixels.
        if (c.drawn && std::string(c.name) != "scaled to nothing in view") {
            EXPECT_GT(cullingtest::drawnPixels(pictures.culled), 0u);
        }
    }
}

// Nodes whose pictures lie beyond their content size (or that have none) and reach into the
// frame from outside only by what they draw.
TEST_F(DrawCullingTest, WhatDrawsBeyondItsContentSizeIsDrawn) {
    struct Case {
        const char* name;
        std::function<Node*()> make;
        Vec2 drawnAt;  // a design point it covers in the frame
    } cases[] = {
        {"a child back in the frame",
         [this] {
             // The holder has no size of its own and sits at -1000; its child comes back to (10,
             // 10). Judging the holder by its own place would drop the child with it.
             Node* far = Node::create();
             far->setPosition(-1000, -1000);
             far->addChild(sprite(red, Vec2(1010, 1010)));
             return far;
         },
         Vec2(10, 10)},
        {"the miter of a sharp corner",
         [] {
             // Corners at x >= 115; the 12.7 degree tip's miter reaches 18 points beyond it.
             DrawNode* d = DrawNode::create();
             // The border is 4 wide, so 2 points lie outside the corner. At half the tip's angle,
             // 2 / sin 6.34 degrees is about 18.1, which puts the miter's point near x = 96.9,
             // beyond the tested 98.5.
             const Vec2 spike[] = {Vec2(115, 50), Vec2(160, 45), Vec2(160, 55)};
             d->drawPolygon(spike, 3, Color4F(0, 1, 0, 1), 4, Color4F(1, 1, 1, 1));
             return d;
         },
         Vec2(98.5f, 50)},
        {"a dot's radius",
         [] {
             DrawNode* d = DrawNode::create();
             // The dot's centre comes to x = 200 - 95 = 105, outside the frame; only its radius of
             // 8 reaches in, to 97.
             d->setPosition(200, 0);
             d->drawDot(Vec2(-95, 90), 8, Color4F(1, 0, 1, 1));
             return d;
         },
         Vec2(98.5f, 90)},
        {"a segment's round cap",
         [] {
             DrawNode* d = DrawNode::create();
             // Both ends have x below 0. The cap of radius 3 round the end at -1 reaches x = 2, so
             // 0.5 is covered.
             d->drawSegment(Vec2(-100, 30), Vec2(-1, 30), 3, Color4F(1, 1, 0, 1));
             return d;
         },
         Vec2(0.5f, 30)},
        {"a nine-slice picture",
         [this] {
             // The panel is stretched to 30 points about x = 112 and covers 97 to 127. The 10
             // point picture it is made from would begin at 107 and miss the frame.
             Scale9Sprite* panel = Scale9Sprite::create(sprite(blue, Vec2::ZERO), Rect(0, 0, 10, 10), Rect(3, 3, 4, 4));
             panel->setContentSize(Size(30, 12));
             panel->setPosition(112, 50);
             return panel;
         },
         Vec2(98.5f, 50)},
        {"a colour layer",
         [] {
             LayerColor* layer = LayerColor::create(Color4B(0, 128, 0, 255), 20, 20);
             // A layer is placed by its lower left corner, so this one covers -15 to 5 in x and 85
             // to 105 in y.
             layer->setPosition(-15, 85);
             return layer;
         },
         Vec2(2, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        root->addChild(c.make());
        const cullingtest::TwoWays pictures = cullingtest::drawBothWays(root, 100, 100);
        EXPECT_EQ(cullingtest::differingPixels(pictures.culled, pictures.whole), 0u);
        EXPECT_EQ(pictures.skipped, 0u);
        // The point shows that the part reaching in was really drawn, as two empty pictures would
        // be equal too.
        EXPECT_NE(rendertest::alphaOf(rendertest::at(pictures.culled, c.drawnAt.x, c.drawnAt.y)), 0u);
    }
}

// Bounds are remembered: every change that moves or grows what a node draws reaches them. The
// holder sits at x = 150 of a 100 x 100 frame; its sprite, shapes and label all draw outside.
TEST_F(DrawCullingTest, ChangesBringCulledNodesBack) {
    struct Case {
        const char* name;
        // The first runs before the first draw, the second after it; a null setUp leaves the
        // common scene as built. In "its holder moved" the sprite ends at x = -15, still outside,
        // and it is the label, ending at x = 80, that comes into view.
        std::function<void(Node*holder, Sprite*s)> setUp, change;
    } cases[] = {
        {"moved into view", nullptr, [](Node*, Sprite* s) { s->setPosition(-100, 50); }},
        {"its holder moved", nullptr, [](Node* h, Sprite*) { h->setPosition(30, 0); }},
        {"a wider texture rectangle", nullptr,
         [](Node*, Sprite* s) { s->setTextureRect(Rect(0, 0, 20, 10), false, Size(1, 1)); }},
        {"shown again",
         [](Node*, Sprite* s) {
             // Here the place is in view from the start, so setVisible alone must make the
             // remembered bounds follow.
             s->setPosition(-100, 50);
             s->setVisible(false);
         },
         [](Node*, Sprite* s) { s->setVisible(true); }},
        {"a child that reaches in", nullptr,
         [](Node* h, Sprite*) {
             Label* l = Label::createWithSystemFont("in", "", 12);
             l->setPosition(-100, 50);
             h->addChild(l);
         }},
        {"a child of the sprite", nullptr,
         [](Node*, Sprite* s) {
             // The dot's place is relative to the sprite, so the change has to pass through the
             // sprite and the holder to the root. It lands near x = 54.
             DrawNode* d = DrawNode::create();
             d->drawDot(Vec2(-50, 0), 5, Color4F(1, 1, 1, 1));
             s->addChild(d);
         }},
        {"a shape drawn", nullptr,
         [](Node* h, Sprite*) {
             // The shapes node is at the holder's x = 150, so the rectangle covers 0 to 90.
             auto* d = static_cast<DrawNode*>(h->getChildByName("shapes"));
             d->drawSolidRect(Vec2(-150, 10), Vec2(-60, 30), Color4F(0, 0, 1, 1));
         }},
        {"a label's text grows", nullptr,
         [](Node* h, Sprite*) {
             static_cast<Label*>(h->getChildByName("label"))->setString("a long line of text that reaches far left");
         }},
    };
    // Wider than the other textures for the texture rectangle case: round x = 105, a picture 20
    // wide reaches back to 95 even though the content size stays 1 x 1.
    const RefPtr<Texture2D> wide = solidTexture(20, 10, 0xffff0000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* holder = Node::create();
        holder->setPosition(150, 0);
        root->addChild(holder);
        Sprite* s = sprite(wide, Vec2(-45, 50));
        // Cut down to one point, the sprite covers only 104.5 to 105.5 and starts outside the
        // frame.
        s->setTextureRect(Rect(0, 0, 1, 1));
        holder->addChild(s);
        DrawNode* shapes = DrawNode::create();
        shapes->setName("shapes");
        holder->addChild(shapes);
        Label* label = Label::createWithSystemFont("x", "", 12);
        label->setName("label");
        // Anchored at its right end, which is at x = 150 + 50 = 200, the label grows to the left
        // as its text gets longer.
        label->setAnchorPoint(Vec2(1, 0));
        label->setPosition(50, 10);
        holder->addChild(label);
        if (c.setUp) c.setUp(holder, s);

        // Culled first, so its bounds are remembered.
        const size_t before = DrawCulling::skippedCount();
        EXPECT_EQ(cullingtest::drawnPixels(rendertest::drawNode(root, 100, 100)), 0u);
        // A subtree that lies wholly outside is one skip, however many nodes it holds.
        EXPECT_EQ(DrawCulling::skippedCount() - before, 1u);

        c.change(holder, s);
        // Bounds left over from the first draw would drop the node from the culled picture only,
        // so the two pictures would differ.
        const cullingtest::TwoWays pictures = cullingtest::drawBothWays(root, 100, 100);
        EXPECT_EQ(cullingtest::differingPixels(pictures.culled, pictures.whole), 0u);
        EXPECT_GT(cullingtest::drawnPixels(pictures.culled), 0u);
    }
}

// A render texture's drawing has a frame of its own, also when it happens inside another visit.
TEST_F(DrawCullingTest, ARenderTextureCullsAgainstItsOwnFrame) {
    // Draws its subject into a texture while the outer tree is being visited, so a second frame is
    // in use before the first is done with.
    class Capture : public Node {
    public:
        static Capture* create(Node* subject) {
            auto* c = new Capture();
            c->init();
            c->_subject.reset(subject);
            c->_texture.reset(RenderTexture::create(200, 200));
            c->autorelease();
            return c;
        }
        void draw(Renderer&, const AffineTransform&) override {
            _texture->beginWithClear(0, 0, 0, 0);
            _texture->visitNode(_subject.get());
            _texture->end();
        }
        RenderTexture* texture() const { return _texture.get(); }

    protected:
        // What it draws lands in the texture, not on the screen. Bounds tied to a place could get
        // it culled, and then the texture would stay empty.
        DrawnBounds getOwnDrawnBounds() const override { return DrawnBounds::anywhere(); }

    private:
        RefPtr<Node> _subject;
        RefPtr<RenderTexture> _texture;
    };

    // Outside the 50 x 50 screen, inside the 200 x 200 texture.
    Node* subject = Node::create();
    subject->addChild(sprite(red, Vec2(150, 150)));
    subject->addChild(sprite(blue, Vec2(500, 500)));
    Capture* capture = Capture::create(subject);
    Node* root = Node::create();
    root->addChild(capture);
    root->addChild(sprite(blue, Vec2(900, 900)));

    // Read before the outer draw, so the difference takes in the skips of both visits, the inner
    // one included.
    const size_t before = DrawCulling::skippedCount();
    rendertest::drawNode(root, 50, 50);
    EXPECT_EQ(DrawCulling::skippedCount() - before, 2u) << "the sprite off the screen, the one off the texture";
    const Image captured = capture->texture()->newImage();
    EXPECT_EQ(cullingtest::drawnPixels(captured), 100u);
    // Image rows run from the top and points from the bottom, so y = 150 is row 49.
    EXPECT_EQ(captured.pixel(150, 200 - 1 - 150), 0xffff0000u);
}

TEST_F(DrawCullingTest, ARootOutsideTheFrameAndFramesOfOtherScales) {
    // The design area drawn at two pixels a point and upside down, as render textures do.
    struct Case {
        const char* name;
        // A point's pixel is (x * sx, (heightPoints - y) * sy). With a height of 50 and scale 2, y
        // = 50 is row 0; with height 0 and scale -1, row equals y. In all three cases the target
        // shows the same 50 x 50 points.
        float sx, sy, heightPoints;
        int w, h;
    } cases[] = {
        {"two pixels a point", 2, 2, 50, 100, 100},
        {"rows bottom-up", 1, -1, 0, 50, 50},
        {"stretched", 3, 1, 50, 150, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        // The middles run from -4 to 59 in steps of 9. The first covers -9 to 1 and the one at 50
        // covers 45 to 55, so both reach in; the last begins at 54 and does not.
        for (int i = 0; i < 8; ++i) root->addChild(sprite(i % 2 ? red : blue, Vec2(-4.0f + 9 * i, -4.0f + 9 * i)));
        root->addChild(sprite(red, Vec2(48, 2)));
        root->addChild(sprite(red, Vec2(60, 60)));
        auto draw = [&] {
            Image target(c.w, c.h);
            CairoRenderer renderer(target, c.sx, c.sy, c.heightPoints);
            root->visit(renderer, AffineTransform::IDENTITY);
            return target;
        };
        const size_t before = DrawCulling::skippedCount();
        const Image culled = draw();
        EXPECT_EQ(DrawCulling::skippedCount() - before, 2u) << "the last diagonal one and the one at 60, 60";
        // Made only after the culled picture and its count are taken. It ends with the loop's
        // turn, so the next case culls again.
        const cullingtest::CullingOff off;
        EXPECT_EQ(cullingtest::differingPixels(culled, draw()), 0u);
    }
}
