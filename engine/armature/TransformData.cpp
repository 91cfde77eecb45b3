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

TransformData addFrameDelta(const TransformData& rest, const TransformData& delta) {
    TransformData r;
    r.x = rest.x + delta.x;
    r.y = rest.y + delta.y;
    r.cX = rest.cX + delta.cX - 1;
    r.cY = rest.cY + delta.cY - 1;
    r.kX = rest.kX + delta.kX;
    r.kY = rest.kY + delta.kY;
    return r;
}

TransformData composeWithParent(const TransformData& local, const TransformData& parentWorld) {
    return composeWithParent(local, parentWorld, transformMatrix(parentWorld));
}

TransformData composeWithParent(const TransformData& local, const TransformData& parentWorld,
                                const AffineTransform& m) {
    TransformData w;
    w.x = m.a * local.x + m.c * local.y + m.tx;
    w.y = m.b * local.x + m.d * local.y + m.ty;
    w.cX = local.cX * parentWorld.cX;
    w.cY = local.cY * parentWorld.cY;
    w.kX = local.kX + parentWorld.kX;
    w.kY = local.kY + parentWorld.kY;
    return w;
}

TransformData lerpTransform(const TransformData& a, const TransformData& b, float t) {
    TransformData r;
    r.x = a.x + t * (b.x - a.x);
    r.y = a.y + t * (b.y - a.y);
    r.cX = a.cX + t * (b.cX - a.cX);
    r.cY = a.cY + t * (b.cY - a.cY);
    r.kX = a.kX + t * (b.kX - a.kX);
    r.kY = a.kY + t * (b.kY - a.kY);
    return r;
}

namespace {
// Difference b − a brought into (−π, π].
float shortestAngle(float a, float b) {
    const float twoPi = 6.28318530718f;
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
