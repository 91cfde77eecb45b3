#pragma once

#include <memory>

#include "engine/base/AffineTransform.h"
#include "engine/base/Types.h"

namespace engine {

class Image;
class Texture2D;

// A textured quad: which pixels of a texture land on which rectangle of node space.
struct TextureQuad {
    const Texture2D* texture = nullptr;  // must outlive the draw call
    Rect source;                         // texture pixels, origin top-left, unrotated size
    bool rotated = false;                // stored 90 degrees clockwise (atlas frames)
    Rect quad;                           // node space, points, y up
    bool flipX = false, flipY = false;
};

// What draws nodes. Transforms passed in are node-to-target in *points with y up*; each renderer
// maps design points to its target's pixels (y down) itself, so nodes never deal with pixel space
// nor with which renderer draws them (CairoRenderer on the CPU, GlesRenderer through GLES 2).
class Renderer {
public:
    // The largest texture side the renderer takes from code that draws its own pictures (text
    // labels): what the devices the module runs on accept, and 64 MiB for a square picture.
    static constexpr int kMaxTextureSide = 4096;

    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual void clear(const Color4B& color) = 0;
    // Solid rectangle in node space.
    virtual void fillRect(const AffineTransform& transform, const Rect& rect, const Color4F& color) = 0;
    // Draws a texture region; opacity 0..1 multiplies, tint multiplies the colour channels.
    // Sampling follows the texture's filters and wraps.
    virtual void drawTexture(const AffineTransform& transform, const TextureQuad& quad, float opacity = 1.0f,
                             const Color3B& tint = Color3B::WHITE) = 0;
    // Filled polygon with an optional border (width in points, centred on the edges).
    virtual void drawPolygon(const AffineTransform& transform, const Vec2* points, size_t count, const Color4F& fill,
                             float borderWidth, const Color4F& borderColor) = 0;
    // Segment of a width in points with round caps.
    virtual void drawSegment(const AffineTransform& transform, const Vec2& from, const Vec2& to, float width,
                             const Color4F& color) = 0;
    virtual void drawDot(const AffineTransform& transform, const Vec2& centre, float radius, const Color4F& color) = 0;
    // Clipping to a node-space rectangle, nested; every push needs its pop.
    virtual void pushClipRect(const AffineTransform& transform, const Rect& rect) = 0;
    virtual void popClip() = 0;

    // A renderer of the same kind drawing into `texture`'s level 0 (render textures): rows
    // bottom-up, design y maps to row y. Its pixels are in the texture's image once it is
    // destroyed.
    virtual std::unique_ptr<Renderer> createForTexture(Texture2D& texture) = 0;

    // The innermost renderer currently drawing on this thread (set by render textures between
    // begin and end, and by the frame); null when none.
    static Renderer* current();
    static void pushCurrent(Renderer* renderer);
    static void popCurrent();

    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }
    float targetHeightPoints() const { return _heightPoints; }
    // The target's size in pixels (0 by 0 for an empty target).
    int targetWidthPixels() const { return _widthPixels; }
    int targetHeightPixels() const { return _heightPixels; }

protected:
    // targetHeightPoints: height of the design area drawn into the target (y is flipped against
    // it). scaleX/scaleY: pixels per point on each axis (exact fit may stretch).
    Renderer(float scaleX, float scaleY, float targetHeightPoints)
        : _scaleX(scaleX), _scaleY(scaleY), _heightPoints(targetHeightPoints) {}
    // Design points -> target pixels, y down: (sx, 0, 0, -sy, 0, height * sy).
    AffineTransform baseTransform() const;
    void setTargetPixels(int width, int height) { _widthPixels = width, _heightPixels = height; }

private:
    float _scaleX, _scaleY, _heightPoints;
    int _widthPixels = 0, _heightPixels = 0;
};

}  // namespace engine
