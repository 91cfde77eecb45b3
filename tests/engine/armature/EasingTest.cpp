/*
 * Pins the easing curves, picked by number, to values worked out from their formulas, and covers
 * the parameters that the elastic and custom curves take.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/armature/Easing.h"

namespace {

TEST(Easing, CurvesAtKnownPoints) {
    struct Case {
        int id;
        float t, expected;
    } cases[] = {
        {0, 0.3f, 0.3f},
        {10000, 0.7f, 0.7f},
        {1, 0.5f, 1 - std::cos(3.14159265f / 4)},
        {2, 0.5f, std::sin(3.14159265f / 4)},
        {3, 0.5f, 0.5f},
        {3, 0.25f, 0.1464466f},
        {4, 0.5f, 0.25f},
        {5, 0.5f, 0.75f},
        {6, 0.25f, 0.125f},
        {7, 0.5f, 0.125f},
        {8, 0.5f, 0.875f},
        {9, 0.25f, 0.0625f},
        {10, 0.5f, 0.0625f},
        {11, 0.5f, 0.9375f},
        {13, 0.5f, 0.03125f},
        {16, 1.0f, 0.999f},
        {16, 0.0f, 0.0f},
        {17, 0.5f, 1 - 1.0f / 32},
        {19, 0.6f, 0.2f},
        {20, 0.4f, 0.8f},
        {25, 1.0f, 1.0f},
        {25, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {28, 1.0f, 1.0f},
        {29, 0.5f, 0.765625f},
        {30, 0.5f, 0.5f},
        {22, 0.0f, 0.0f},
        {23, 1.0f, 1.0f},
        {999, 0.25f, 0.1464466f},  // unknown ids fall back to sine in-out
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::easeProgress(c.id, c.t, {}), c.expected, 1e-4) << "id " << c.id << " t " << c.t;
}

TEST(Easing, EveryCurveRunsFromZeroToOne) {
    for (int id = 1; id <= 30; ++id) {
        if (id == 16) continue;  // exponential in ends at 0.999 by design
        EXPECT_NEAR(engine::easeProgress(id, 0, {}), 0, 1e-3) << id;
        EXPECT_NEAR(engine::easeProgress(id, 1, {}), 1, 1e-3) << id;
    }
}

TEST(Easing, ElasticPeriodComesFromTheParameters) {
    // A missing period counts as 0.3, so the first two calls agree while a period of 0.9 gives a
    // clearly different value.
    const float withDefault = engine::easeProgress(23, 0.1f, {});
    const float withDefaultGiven = engine::easeProgress(23, 0.1f, {0.3f});
    const float withOther = engine::easeProgress(23, 0.1f, {0.9f});
    EXPECT_FLOAT_EQ(withDefault, withDefaultGiven);
    EXPECT_GT(std::fabs(withDefault - withOther), 0.05f);
}

TEST(Easing, CustomBezierUsesTheYValues) {
    // The eight numbers are four x, y pairs, so the y values are 0, 1, 1, 1 and the result is
    // 0.375 + 0.375 + 0.125 = 0.875.
    const std::vector<float> p = {0, 0, 0.3f, 1, 0.7f, 1, 1, 1};
    // y(t) = 3(1−t)²t·1 + 3(1−t)t²·1 + t³ at t = 0.5
    EXPECT_NEAR(engine::easeProgress(-1, 0.5f, p), 0.875f, 1e-5);
    EXPECT_NEAR(engine::easeProgress(-1, 0.5f, {0.1f, 0.2f}), 0.5f, 1e-6);  // too few: linear
}

}  // namespace
