/*
 * Turns transform records into matrices, composes a bone with its parent by building the parent's
 * matrix for the inline overload, and blends two poses along the shorter skew turn.
 */
#include "engine/armature/TransformData.h"

#include <cmath>

namespace engine {

AffineTransform transformMatrix(const TransformData& t) {
    AffineTransform m;
    m.a = t.cX * std::cos(t.kY);
    m.b = t.cX * std::sin(t.kY);
    m.c = t.cY * std::sin(t.kX);
    m.d = t.cY * std::cos(t.kX);
    m.tx = t.x;
    m.ty = t.y;
    return m;
}

TransformData composeWithParent(const TransformData& local, const TransformData& parentWorld) {
    return composeWithParent(local, parentWorld, transformMatrix(parentWorld));
}

namespace {
// Difference b − a brought into (−π, π].
float shortestAngle(float a, float b) {
    const float twoPi = 6.28318530718f;
    // fmod keeps the sign and stays within one turn, so one correction is enough: from 3 to -3
    // gives -6, then about 0.283.
    float d = std::fmod(b - a, twoPi);
    if (d > 3.14159265359f) d -= twoPi;
    if (d <= -3.14159265359f) d += twoPi;
    return d;
}
}  // namespace

TransformData lerpTransformShortestSkew(const TransformData& a, const TransformData& b, float t) {
    TransformData r = lerpTransform(a, b, t);
    r.kX = a.kX + t * shortestAngle(a.kX, b.kX);
    r.kY = a.kY + t * shortestAngle(a.kY, b.kY);
    return r;
}

}  // namespace engine
