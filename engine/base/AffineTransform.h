#pragma once

#include "engine/base/Types.h"

namespace engine {

// 2D affine transform as in  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static const AffineTransform IDENTITY;
};

// Pure functions over transforms (no hidden state).
AffineTransform makeAffine(float a, float b, float c, float d, float tx, float ty);
Vec2 applyAffine(const Vec2& p, const AffineTransform& t);
Size applyAffine(const Size& s, const AffineTransform& t);
Rect applyAffine(const Rect& r, const AffineTransform& t);  // bounding box of the 4 corners
AffineTransform affineTranslate(const AffineTransform& t, float tx, float ty);
AffineTransform affineRotate(const AffineTransform& t, float radians);
AffineTransform affineScale(const AffineTransform& t, float sx, float sy);
// concat(t1, t2): apply t1 first, then t2 (t2 is the parent's transform).
AffineTransform affineConcat(const AffineTransform& t1, const AffineTransform& t2);
AffineTransform affineInvert(const AffineTransform& t);
bool affineEqual(const AffineTransform& t1, const AffineTransform& t2, float eps = 1e-4f);

}  // namespace engine
