#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

// Draws into an Image with cairo. Transforms passed in are node-to-target in *points with y up*;
// the renderer's base transform (set at construction) maps design points to target pixels
// with y down, so nodes never deal with pixel space.
class Renderer {
public:
    // targetHeightPoints: height of the design area drawn into target (y is flipped against it).
    // scaleX/scaleY: pixels per point on each axis (exact fit may stretch).
    Renderer(Image& target, float scaleX, float scaleY, float targetHeightPoints);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void clear(const Color4B& color);
    // Solid rectangle in node space.
    void fillRect(const AffineTransform& transform, const Rect& rect, const Color4F& color);

    Image& target() { return _target; }
    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }
    float targetHeightPoints() const { return _heightPoints; }
    // Opaque handle for drawing code inside engine/render (a cairo_t*). Never used by the module.
    void* nativeContext() const { return _cr; }

private:
    // Sets the cairo matrix to base * transform (node points -> target pixels).
    void applyTransform(const AffineTransform& transform);

    Image& _target;
    float _scaleX, _scaleY, _heightPoints;
    void* _surface = nullptr;
    void* _cr = nullptr;
};

}  // namespace engine
