/*
 * Checks the 2D affine helpers against points and rectangles worked out by hand. One table sends
 * points forward and back through each transform, so a wrong matrix and a wrong inverse both show
 * up. The remaining tests cover a rotated rectangle's bounds, a matrix without an inverse, and the
 * rectangle and vector helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"

using namespace engine;

namespace {

TEST(AffineTransformTest, PointsThroughTransforms) {
    struct Case {
        std::string name;
        AffineTransform t;
        Vec2 in, out;
    };
    const float half = float(M_PI / 2);
    // The two concat rows pin the order: (1,1) doubled and then moved by 5 gives (7,7), while
    // moved first and then doubled it gives (12,12).
    const std::vector<Case> cases = {
        {"identity", AffineTransform::IDENTITY, {3, 4}, {3, 4}},
        {"translate", affineTranslate(AffineTransform::IDENTITY, 10, -5), {1, 1}, {11, -4}},
        {"scale", affineScale(AffineTransform::IDENTITY, 2, 3), {1, 1}, {2, 3}},
        {"rotate a quarter counter-clockwise", affineRotate(AffineTransform::IDENTITY, half), {1, 0}, {0, 1}},
        {"scale then translate (translate acts in scaled space)",
         affineTranslate(affineScale(AffineTransform::IDENTITY, 2, 2), 1, 0),
         {0, 0},
         {2, 0}},
        {"concat applies the first, then the second",
         affineConcat(makeAffine(2, 0, 0, 2, 0, 0), makeAffine(1, 0, 0, 1, 5, 5)),
         {1, 1},
         {7, 7}},
        {"concat the other way",
         affineConcat(makeAffine(1, 0, 0, 1, 5, 5), makeAffine(2, 0, 0, 2, 0, 0)),
         {1, 1},
         {12, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 p = applyAffine(c.in, c.t);
        EXPECT_NEAR(p.x, c.out.x, 1e-5);
        EXPECT_NEAR(p.y, c.out.y, 1e-5);
        Vec2 back = applyAffine(p, affineInvert(c.t));
        // The way back allows a wider error, since the inverse adds its own float rounding.
        EXPECT_NEAR(back.x, c.in.x, 1e-4);
        EXPECT_NEAR(back.y, c.in.y, 1e-4);
        EXPECT_TRUE(affineEqual(affineConcat(c.t, affineInvert(c.t)), AffineTransform::IDENTITY));
    }
}

TEST(AffineTransformTest, RectangleBoundsAndDegenerateInverse) {
    // A quarter turn takes (x,y) to (-y,x), so x runs from -20 to 0 and y from 0 to 10; width and
    // height swap.
    Rect r = applyAffine(Rect(0, 0, 10, 20), affineRotate(AffineTransform::IDENTITY, float(M_PI / 2)));
    EXPECT_NEAR(r.getMinX(), -20, 1e-4);
    EXPECT_NEAR(r.getMinY(), 0, 1e-4);
    EXPECT_NEAR(r.size.width, 20, 1e-4);
    EXPECT_NEAR(r.size.height, 10, 1e-4);
    // A zero determinant leaves nothing to divide by, and the answer is then the identity.
    EXPECT_TRUE(affineEqual(affineInvert(makeAffine(0, 0, 0, 0, 1, 1)), AffineTransform::IDENTITY));
}

TEST(AffineTransformTest, RectHelpers) {
    Rect a(0, 0, 10, 10), b(5, 5, 10, 10), c(20, 20, 1, 1);
    EXPECT_TRUE(a.containsPoint(Vec2(10, 10)));
    EXPECT_FALSE(a.containsPoint(Vec2(10.01f, 5)));
    EXPECT_TRUE(a.intersectsRect(b));
    EXPECT_FALSE(a.intersectsRect(c));
    EXPECT_TRUE(a.unionWithRect(c).equals(Rect(0, 0, 21, 21)));
    EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5);
}

}  // namespace
