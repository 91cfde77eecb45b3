/*
 * Does the arithmetic on a bound that is nothing, a rectangle or anywhere. The operations settle
 * the two special kinds before they read _rect, which carries no meaning for those kinds. Results
 * are returned as new values, so calls can be chained and the operands stay unchanged.
 */
#include "engine/node/DrawnBounds.h"

#include <algorithm>

namespace engine {

DrawnBounds DrawnBounds::of(const Rect& rect) {
    // Sides at x 10 and 6 give x0 = 6 and a width of 4.
    const float x0 = std::min(rect.getMinX(), rect.getMaxX()), x1 = std::max(rect.getMinX(), rect.getMaxX());
    const float y0 = std::min(rect.getMinY(), rect.getMaxY()), y1 = std::max(rect.getMinY(), rect.getMaxY());
    return DrawnBounds(Kind::RECT, Rect(x0, y0, x1 - x0, y1 - y0));
}

DrawnBounds DrawnBounds::unitedWith(const DrawnBounds& other) const {
    // Anywhere absorbs the other operand and nothing is neutral, so a loop can start from a
    // default bound and accumulate.
    if (isAnywhere() || other.isNothing()) return *this;
    if (other.isAnywhere() || isNothing()) return other;
    return DrawnBounds(Kind::RECT, _rect.unionWithRect(other._rect));
}

DrawnBounds DrawnBounds::clippedTo(const Rect& clip) const {
    const DrawnBounds c = of(clip);
    if (isNothing()) return *this;
    if (isAnywhere()) return c;
    // Touching edges count as meeting: 0 to 10 clipped to 10 to 20 leaves a zero-width rectangle
    // at 10, not nothing.
    if (!meets(c)) return nothing();
    const float x0 = std::max(_rect.getMinX(), c._rect.getMinX()), x1 = std::min(_rect.getMaxX(), c._rect.getMaxX());
    const float y0 = std::max(_rect.getMinY(), c._rect.getMinY()), y1 = std::min(_rect.getMaxY(), c._rect.getMaxY());
    // A value that is not a number keeps this bound whole rather than losing it.
    if (!(x1 >= x0 && y1 >= y0)) return *this;
    return DrawnBounds(Kind::RECT, Rect(x0, y0, x1 - x0, y1 - y0));
}

DrawnBounds DrawnBounds::grownBy(float margin) const {
    if (_kind != Kind::RECT) return *this;
    return DrawnBounds(Kind::RECT, Rect(_rect.origin.x - margin, _rect.origin.y - margin, _rect.size.width + 2 * margin,
                                        _rect.size.height + 2 * margin));
}

DrawnBounds DrawnBounds::transformedBy(const AffineTransform& transform) const {
    if (_kind != Kind::RECT) return *this;
    return DrawnBounds(Kind::RECT, applyAffine(_rect, transform));
}

bool DrawnBounds::meets(const DrawnBounds& other) const {
    if (isNothing() || other.isNothing()) return false;
    if (isAnywhere() || other.isAnywhere()) return true;
    const Rect& a = _rect;
    const Rect& b = other._rect;
    // Comparisons with NaN are false, so a NaN side cannot set this. A direct overlap test would
    // instead report a miss and lose the bound.
    const bool apart = a.getMaxX() < b.getMinX() || b.getMaxX() < a.getMinX() || a.getMaxY() < b.getMinY() ||
                       b.getMaxY() < a.getMinY();
    return !apart;
}

bool DrawnBounds::operator==(const DrawnBounds& other) const {
    return _kind == other._kind && (_kind != Kind::RECT || _rect == other._rect);
}

}  // namespace engine
