#pragma once

#include <vector>

#include "engine/node/Node.h"

namespace engine {

// Shapes kept as a list and drawn every frame, in the order they were added, in node space.
// Colours are straight alpha; the node's displayed opacity multiplies them.
class DrawNode : public Node {
public:
    static DrawNode* create();

    // Filled polygon with a border of `borderWidth` points centred on its edges (0 = none).
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* vertices, unsigned int count, const Color4F& color);
    // Axis-aligned rectangle between two corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);  // 1-point outline
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // Forgets every shape.
    void clear();
    size_t getShapeCount() const { return _shapes.size(); }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    DrawNode() = default;
    // Every shape with its border, caps or miter joins.
    DrawnBounds getOwnDrawnBounds() const override;

private:
    enum class Kind { POLYGON, SEGMENT, DOT };
    struct Shape {
        Kind kind;
        std::vector<Vec2> points;
        Color4F fill, border;
        float width = 0;
    };
    void addShape(Shape shape);

    std::vector<Shape> _shapes;
};

}  // namespace engine
