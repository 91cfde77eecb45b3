/*
 * Records shapes in a list and replays them to the renderer on each draw. The drawing calls only
 * append, so a shape stays until clear and later shapes are painted over earlier ones. Rectangles
 * and solid polygons go through drawPolygon, while lines and segments share one kind that differs
 * in width.
 */
#include "engine/node/DrawNode.h"

#include "engine/render/Renderer.h"

namespace engine {

DrawNode* DrawNode::create() {
    auto* n = new DrawNode();
    return created(n, n->init());
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Two points are accepted; fewer, or a null array, add nothing.
    if (!vertices || count < 2) return;
    _shapes.push_back(
        {Kind::POLYGON, std::vector<Vec2>(vertices, vertices + count), fillColor, borderColor, borderWidth});
}

void DrawNode::drawSolidPoly(const Vec2* vertices, unsigned int count, const Color4F& color) {
    drawPolygon(vertices, int(count), color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Corners go round the outline: (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2). Another order
    // could make the edges cross.
    const Vec2 v[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(v, 4, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 v[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(v, 4, Color4F(0, 0, 0, 0), 1, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    // The stored width is the full thickness: radius 3 becomes 6.
    _shapes.push_back({Kind::SEGMENT, {from, to}, color, color, radius * 2});
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    _shapes.push_back({Kind::SEGMENT, {from, to}, color, color, 1});
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    // For a dot, the width field holds the radius, not the diameter.
    _shapes.push_back({Kind::DOT, {position}, color, color, radius});
}

void DrawNode::clear() { _shapes.clear(); }

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
    const float k = getDisplayedOpacity() / 255.0f;
    // Takes the colour by value, so the stored shape keeps its own alpha and fading does not build
    // up over frames. At opacity 51, k is 0.2 and an alpha of 0.5 is drawn as 0.1.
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
