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
TransformData addFrameDelta(const TransformData& rest, const TransformData& delta);

// World values of a bone from its local values and its parent's world values: the position goes
// through the parent's full matrix, scale multiplies and skew adds per component. This is not a
// matrix product on purpose; non-uniform scale with rotation gives a different (expected) shape.
TransformData composeWithParent(const TransformData& local, const TransformData& parentWorld);
// The same with the parent's matrix (transformMatrix(parentWorld)) already at hand.
TransformData composeWithParent(const TransformData& local, const TransformData& parentWorld,
                                const AffineTransform& parentMatrix);

// Member-wise a + t·(b − a).
TransformData lerpTransform(const TransformData& a, const TransformData& b, float t);

// Like lerpTransform, but each skew turns the shorter way round (blending between poses).
TransformData lerpTransformShortestSkew(const TransformData& a, const TransformData& b, float t);

}  // namespace engine
