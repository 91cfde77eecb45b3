#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Types.h"

namespace engine {

// Where a node (and whatever it holds) may put pixels, in one space: nowhere, within a
// rectangle, or anywhere (what cannot say, such as an armature posed anew every frame). A plain
// value; every operation keeps it conservative, so a bound never misses a drawn pixel.
class DrawnBounds {
public:
    static DrawnBounds nothing() { return DrawnBounds(Kind::NOTHING, Rect::ZERO); }
    static DrawnBounds anywhere() { return DrawnBounds(Kind::ANYWHERE, Rect::ZERO); }
    // A rectangle given with a negative width or height is turned the right way round.
    static DrawnBounds of(const Rect& rect);

    DrawnBounds() = default;  // nothing

    bool isNothing() const { return _kind == Kind::NOTHING; }
    bool isAnywhere() const { return _kind == Kind::ANYWHERE; }
    // Meaningful only when neither nothing nor anywhere.
    const Rect& rect() const { return _rect; }

    DrawnBounds unitedWith(const DrawnBounds& other) const;
    // What of this lies within `clip` (nothing when they do not meet; a clip of anywhere is
    // the clip itself).
    DrawnBounds clippedTo(const Rect& clip) const;
    // Grown by `margin` on every side.
    DrawnBounds grownBy(float margin) const;
    // The bounding box of the transformed rectangle.
    DrawnBounds transformedBy(const AffineTransform& transform) const;
    // False only when the two are certainly apart (a value that is not a number meets all).
    bool meets(const DrawnBounds& other) const;

    bool operator==(const DrawnBounds& other) const;

private:
    enum class Kind { NOTHING, RECT, ANYWHERE };
    DrawnBounds(Kind kind, const Rect& rect) : _kind(kind), _rect(rect) {}

    Kind _kind = Kind::NOTHING;
    Rect _rect;
};

}  // namespace engine
