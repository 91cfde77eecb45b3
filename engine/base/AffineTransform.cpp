/*
 * Does the arithmetic for 2D affine maps held as six floats: mapping points, sizes and boxes, and
 * building new maps from old ones. Each function returns a fresh value and leaves its arguments
 * alone. Translate, rotate and scale put the new step under the existing map, whereas affineConcat
 * puts its second map on top.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

const AffineTransform AffineTransform::IDENTITY{};

AffineTransform makeAffine(float a, float b, float c, float d, float tx, float ty) {
    AffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = tx;
    t.ty = ty;
    return t;
}

Vec2 applyAffine(const Vec2& p, const AffineTransform& t) {
    return Vec2(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

// A size has no position, so the translation is left out; a half turn makes both parts negative.
Size applyAffine(const Size& s, const AffineTransform& t) {
    return Size(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

Rect applyAffine(const Rect& r, const AffineTransform& t) {
    const Vec2 corners[4] = {
        applyAffine(Vec2(r.getMinX(), r.getMinY()), t), applyAffine(Vec2(r.getMaxX(), r.getMinY()), t),
        applyAffine(Vec2(r.getMinX(), r.getMaxY()), t), applyAffine(Vec2(r.getMaxX(), r.getMaxY()), t)};
    // Starts from a real corner, so a box far from the origin is not stretched to include 0.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The operations below act in the transform's own space: the new step happens before t.
AffineTransform affineTranslate(const AffineTransform& t, float tx, float ty) {
    // The offset passes through t's own axes: with a scale of 2, moving by 3 adds 6 to tx.
    return makeAffine(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

AffineTransform affineRotate(const AffineTransform& t, float radians) {
    float s = std::sin(radians), c = std::cos(radians);
    return makeAffine(t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s, t.tx, t.ty);
}

AffineTransform affineScale(const AffineTransform& t, float sx, float sy) {
    return makeAffine(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

AffineTransform affineConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return makeAffine(t2.a * t1.a + t2.c * t1.b, t2.b * t1.a + t2.d * t1.b, t2.a * t1.c + t2.c * t1.d,
                      t2.b * t1.c + t2.d * t1.d, t2.a * t1.tx + t2.c * t1.ty + t2.tx,
                      t2.b * t1.tx + t2.d * t1.ty + t2.ty);
}

AffineTransform affineInvert(const AffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    // A degenerate transform (scale 0) has no inverse; answering identity keeps hit tests harmless.
    if (det == 0) return AffineTransform::IDENTITY;
    float inv = 1.0f / det;
    // The offset is undone through the inverted axes: scale 2 with tx 10 gives scale 0.5 with tx
    // -5, which takes 10 back to 0.
    return makeAffine(inv * t.d, -inv * t.b, -inv * t.c, inv * t.a, inv * (t.c * t.ty - t.d * t.tx),
                      inv * (t.b * t.tx - t.a * t.ty));
}

// eps is an absolute margin on each of the six members, and a NaN in either transform makes them
// unequal.
bool affineEqual(const AffineTransform& t1, const AffineTransform& t2, float eps) {
    return std::fabs(t1.a - t2.a) <= eps && std::fabs(t1.b - t2.b) <= eps && std::fabs(t1.c - t2.c) <= eps &&
           std::fabs(t1.d - t2.d) <= eps && std::fabs(t1.tx - t2.tx) <= eps && std::fabs(t1.ty - t2.ty) <= eps;
}

}  // namespace engine
