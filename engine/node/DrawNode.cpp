/*
 * Records flat shapes and replays them to the renderer. The drawing calls reduce their arguments
 * to one Shape record that ends in addShape, which appends it and marks the node's bounds dirty.
 * Both draw and getOwnDrawnBounds walk that same list, so they must agree on what width means for
 * each kind: border width for a polygon, full thickness for a segment, radius for a dot.
 */
#include "engine/node/DrawNode.h"

#include <cmath>
#include <utility>

#include "engine/render/Renderer.h"

namespace engine {

DrawNode* DrawNode::create() {
    auto* n = new DrawNode();
    return created(n, n->init());
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!vertices || count < 2) return;
    // The vertices are copied, so the caller's array need not outlive the call.
    addShape({Kind::POLYGON, std::vector<Vec2>(vertices, vertices + count), fillColor, borderColor, borderWidth});
}

void DrawNode::drawSolidPoly(const Vec2* vertices, unsigned int count, const Color4F& color) {
    drawPolygon(vertices, int(count), color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners run around the perimeter; swapping the last two would make the outline cross
    // itself.
    const Vec2 v[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(v, 4, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 v[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(v, 4, Color4F(0, 0, 0, 0), 1, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    // The radius is stored doubled, as a thickness: radius 3 gives width 6, which
    // getOwnDrawnBounds halves back to 3.
    addShape({Kind::SEGMENT, {from, to}, color, color, radius * 2});
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addShape({Kind::SEGMENT, {from, to}, color, color, 1});
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    addShape({Kind::DOT, {position}, color, color, radius});
}

void DrawNode::addShape(Shape shape) {
    _shapes.push_back(std::move(shape));
    markDrawnBoundsDirty();
}

void DrawNode::clear() {
    _shapes.clear();
    markDrawnBoundsDirty();
}

DrawnBounds DrawNode::getOwnDrawnBounds() const {
    // The renderer strokes borders with miter joins at cairo's default limit of 10 line widths:
    // a sharp corner reaches out up to five widths.
    constexpr float kMiterReach = 5.0f;
    DrawnBounds bounds;
    for (const Shape& s : _shapes) {
        const float reach = s.kind == Kind::POLYGON   ? s.width * kMiterReach
                            : s.kind == Kind::SEGMENT ? s.width / 2
                                                      : s.width;
        // Each point becomes an empty rectangle grown by the reach: (10, 20) with reach 3 covers x
        // 7 to 13 and y 17 to 23. The absolute value keeps a negative width from turning the box
        // inside out.
        for (const Vec2& p : s.points)
            bounds = bounds.unitedWith(DrawnBounds::of(Rect(p, Size::ZERO)).grownBy(std::abs(reach)));
    }
    return bounds;
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
    const float k = getDisplayedOpacity() / 255.0f;
    // Works on a copy, so the stored alpha is not faded again on the next frame. Alpha 0.5 at
    // displayed opacity 51 gives 0.1.
    auto faded = [k](Color4F c) {
        c.a *= k;
        return c;
    };
    for (const Shape& s : _shapes) {
        switch (s.kind) {
            case Kind::POLYGON:
                renderer.drawPolygon(transform, s.points.data(), s.points.size(), faded(s.fill), s.width,
                                     faded(s.border));
                break;
            case Kind::SEGMENT:
                renderer.drawSegment(transform, s.points[0], s.points[1], s.width, faded(s.fill));
                break;
            case Kind::DOT: renderer.drawDot(transform, s.points[0], s.width, faded(s.fill)); break;
        }
    }
}

}  // namespace engine
