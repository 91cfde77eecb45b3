#pragma once

#include "engine/base/AffineTransform.h"

namespace engine {

// One transform record of the armature export: position, per-axis scale and the two skew
// angles (radians, y up). Bones, skins and key frames all use this shape.
struct TransformData {
    float x = 0, y = 0;
    float cX = 1, cY = 1;
    float kX = 0, kY = 0;
};

// The affine map of a record: a = cX·cos kY, b = cX·sin kY, c = cY·sin kX, d = cY·cos kX.
// kY turns the local x axis counter-clockwise, kX tilts the local y axis clockwise.
AffineTransform transformMatrix(const TransformData& t);

// Rest pose plus a key-frame delta. Scale is additive around 1 (rest 2 + delta 1.2 gives 2.2).
// Inline with the two below: a frame runs them for every bone.
inline TransformData addFrameDelta(const TransformData& rest, const TransformData& delta) {
    TransformData r;
    r.x = rest.x + delta.x;
    r.y = rest.y + delta.y;
    r.cX = rest.cX + delta.cX - 1;
    r.cY = rest.cY + delta.cY - 1;
    r.kX = rest.kX + delta.kX;
    r.kY = rest.kY + delta.kY;
    return r;
}

// World values of a bone from its local values and its parent's world values: the position goes
// through the parent's full matrix, scale multiplies and skew adds per component. This is not a
// matrix product on purpose; non-uniform scale with rotation gives a different (expected) shape.
TransformData composeWithParent(const TransformData& local, const TransformData& parentWorld);
// The same with the parent's matrix (transformMatrix(parentWorld)) already at hand.
inline TransformData composeWithParent(const TransformData& local, const TransformData& parentWorld,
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

// Member-wise a + t·(b − a).
inline TransformData lerpTransform(const TransformData& a, const TransformData& b, float t) {
    TransformData r;
    r.x = a.x + t * (b.x - a.x);
    r.y = a.y + t * (b.y - a.y);
    r.cX = a.cX + t * (b.cX - a.cX);
    r.cY = a.cY + t * (b.cY - a.cY);
    r.kX = a.kX + t * (b.kX - a.kX);
    r.kY = a.kY + t * (b.kY - a.kY);
    return r;
}

// Like lerpTransform, but each skew turns the shorter way round (blending between poses).
TransformData lerpTransformShortestSkew(const TransformData& a, const TransformData& b, float t);

}  // namespace engine
