/*
 * Checks the arithmetic on bone transforms against numbers worked out by hand: the matrix made
 * from skews and scales, a key's delta added to a pose, a child placed under its parent, and
 * blends of two poses. The inputs are built field by field, and results that pass through sines
 * and cosines get an absolute tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/armature/TransformData.h"

using engine::TransformData;

namespace {

TransformData values(float x, float y, float cX, float cY, float kX, float kY) {
    TransformData t;
    t.x = x;
    t.y = y;
    t.cX = cX;
    t.cY = cY;
    t.kX = kX;
    t.kY = kY;
    return t;
}

TEST(TransformData, MatrixOfSkewsAndScales) {
    struct Case {
        const char* what;
        TransformData t;
        float a, b, c, d;
    } cases[] = {
        {"identity", values(0, 0, 1, 1, 0, 0), 1, 0, 0, 1},
        {"90 degrees clockwise is kX = θ, kY = −θ", values(0, 0, 1, 1, 1.5707963f, -1.5707963f), 0, -1, 1, 0},
        {"mirror by kY = π", values(0, 0, 1, 1, 0, 3.14159265f), -1, 0, 0, 1},
        {"scale x only", values(0, 0, 2, 1, 0, 0), 2, 0, 0, 1},
        {"the demo arm at key 10", values(135, 40, 1.2f, 1, 0.7854f, -0.7854f), 0.8485f, -0.8485f, 0.7071f, 0.7071f},
    };
    // The expected numbers follow a = cX·cos kY, b = cX·sin kY, c = cY·sin kX, d = cY·cos kX. For
    // the arm, a = 1.2 · cos(−0.7854) = 0.8485 and c = sin 0.7854 = 0.7071.
    for (const Case& c : cases) {
        const auto m = engine::transformMatrix(c.t);
        EXPECT_NEAR(m.a, c.a, 1e-4) << c.what;
        EXPECT_NEAR(m.b, c.b, 1e-4) << c.what;
        EXPECT_NEAR(m.c, c.c, 1e-4) << c.what;
        EXPECT_NEAR(m.d, c.d, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(m.tx, c.t.x) << c.what;
        EXPECT_FLOAT_EQ(m.ty, c.t.y) << c.what;
    }
}

TEST(TransformData, FrameScaleIsAdditive) {
    const TransformData r =
        engine::addFrameDelta(values(30, 40, 2, 1, 0.5f, -0.5f), values(5, -1, 1.2f, 0.9f, 0.25f, -0.25f));
    EXPECT_FLOAT_EQ(r.x, 35);
    EXPECT_FLOAT_EQ(r.y, 39);
    // A delta's scale counts from 1: 2 + (1.2 − 1) = 2.2, and 1 + (0.9 − 1) = 0.9.
    EXPECT_FLOAT_EQ(r.cX, 2.2f);
    EXPECT_FLOAT_EQ(r.cY, 0.9f);
    EXPECT_FLOAT_EQ(r.kX, 0.75f);
    EXPECT_FLOAT_EQ(r.kY, -0.75f);
}

TEST(TransformData, ChildComposesPerComponent) {
    // Parent turned 90° clockwise with scale (2, 3): the child's position goes through the full
    // matrix, its scale multiplies and its skews add, unlike a matrix product.
    const TransformData parent = values(10, 20, 2, 3, 1.5707963f, -1.5707963f);
    const TransformData w = engine::composeWithParent(values(5, 1, 1.5f, 1, 0.1f, -0.1f), parent);
    // The parent's matrix is a = 0, b = −2, c = 3, d = 0, so the child lands at (13, 10).
    EXPECT_NEAR(w.x, 10 + 0 * 5 + 3 * 1, 1e-4);
    EXPECT_NEAR(w.y, 20 - 2 * 5 + 0 * 1, 1e-4);
    EXPECT_FLOAT_EQ(w.cX, 3);
    EXPECT_FLOAT_EQ(w.cY, 3);
    EXPECT_NEAR(w.kX, 1.6707963f, 1e-6);
    EXPECT_NEAR(w.kY, -1.6707963f, 1e-6);
}

TEST(TransformData, ShortestSkewBlendTurnsTheShortWay) {
    const TransformData a = values(0, 0, 1, 1, 3.0f, -3.0f);
    const TransformData b = values(10, 0, 2, 1, -3.0f, 3.0f);
    const TransformData plain = engine::lerpTransform(a, b, 0.5f);
    // The plain mean of 3 and −3 is 0, which turns the long way round, through almost a full
    // circle.
    EXPECT_NEAR(plain.kX, 0, 1e-6);
    const TransformData shortWay = engine::lerpTransformShortestSkew(a, b, 0.5f);
    // From 3 to −3 the short way is +0.2832, so halfway is 3.1416. The absolute value accepts π
    // and −π, which are the same angle.
    EXPECT_NEAR(std::fabs(shortWay.kX), 3.14159265f, 1e-4);
    EXPECT_NEAR(std::fabs(shortWay.kY), 3.14159265f, 1e-4);
    EXPECT_FLOAT_EQ(shortWay.x, 5);
    EXPECT_FLOAT_EQ(shortWay.cX, 1.5f);
}

}  // namespace
