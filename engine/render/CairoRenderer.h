#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Types.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/PixmanHandles.h"
#include "engine/render/Renderer.h"

namespace engine {

// What one drawTexture call drew, kept while a renderer records: enough to draw the same quads
// again another way (replays in benchmarks, pictures compared in tests).
struct DrawnQuad {
    AffineTransform transform;  // as passed to drawTexture
    TextureQuad quad;
    float opacity = 1;
    Color3B tint = Color3B::WHITE;
    bool copied = false;  // the whole-pixel copy, texel (0, 0) at device pixel (dx, dy)
    double dx = 0, dy = 0;
    // cairo matrices (xx, yx, xy, yy, x0, y0): node points to target pixels, and node points to
    // level-0 texels.
    double device[6] = {1, 0, 0, 1, 0, 0};
    double toTexel[6] = {1, 0, 0, 1, 0, 0};
    bool nearest = false;  // each level sampled nearest (else bilinear)
    bool repeat = false;
    int levelCount = 1;  // 1, or 2 levels mixed by weight
    int levels[2] = {0, 0};
    double weights[2] = {1, 0};
};

// Counters of what the renderer did, for tests and benchmarks.
struct RenderStats {
    size_t fastPathQuads = 0;    // axis-aligned, unscaled: copied without resampling
    size_t sampledQuads = 0;     // drawn through the texture's filters
    size_t mipmappedQuads = 0;   // of those, minified from mipmap levels
    size_t groupMixedQuads = 0;  // of those, two levels mixed through a group (not kept mixed)
};

// Draws into an Image with cairo: the reference every picture test uses.
class CairoRenderer : public Renderer {
public:
    // targetHeightPoints: height of the design area drawn into target (y is flipped against it).
    // scaleX/scaleY: pixels per point on each axis (exact fit may stretch).
    CairoRenderer(Image& target, float scaleX, float scaleY, float targetHeightPoints);
    ~CairoRenderer() override;

    void clear(const Color4B& color) override;
    // Solid rectangle in node space.
    void fillRect(const AffineTransform& transform, const Rect& rect, const Color4F& color) override;

    // Draws a texture region; opacity 0..1 multiplies, tint multiplies the colour channels.
    // Sampling follows the texture's filters and wraps; an axis-aligned, unscaled quad at whole
    // pixels with nearest-equivalent sampling takes a copying fast path.
    void drawTexture(const AffineTransform& transform, const TextureQuad& quad, float opacity = 1.0f,
                     const Color3B& tint = Color3B::WHITE) override;
    // Filled polygon with an optional border (width in points, centred on the edges).
    void drawPolygon(const AffineTransform& transform, const Vec2* points, size_t count, const Color4F& fill,
                     float borderWidth, const Color4F& borderColor) override;
    // Open polyline (segments) of a width in points with round caps.
    void drawSegment(const AffineTransform& transform, const Vec2& from, const Vec2& to, float width,
                     const Color4F& color) override;
    void drawDot(const AffineTransform& transform, const Vec2& centre, float radius, const Color4F& color) override;

    // Clipping to a node-space rectangle, nested; every push needs its pop.
    void pushClipRect(const AffineTransform& transform, const Rect& rect) override;
    void popClip() override;

    const RenderStats& stats() const { return _stats; }
    // While set, every drawTexture call that draws appends what it drew to `out` (null stops).
    void setRecording(std::vector<DrawnQuad>* out) { _recording = out; }

    std::unique_ptr<Renderer> createForTexture(Texture2D& texture) override;
    // A renderer into `texture`'s level 0 (rows bottom-up); null for an empty texture.
    static std::unique_ptr<Renderer> intoTexture(Texture2D& texture);

    Image& target() { return _target; }
    // For drawing code inside the engine (labels, draw nodes). Never used by the module.
    cairo_t* nativeContext() const { return _cr.get(); }

private:
    // Sets the cairo matrix to base * transform (node points -> target pixels). False, leaving
    // the matrix alone, when that matrix is singular or not finite: nothing can be drawn with it.
    bool applyTransform(const AffineTransform& transform);

    void drawFastPath(const TextureQuad& quad, double x, double y);
    // The same copy straight through pixman; false when it cannot be the same (a clip is set,
    // an edge is off the pixel grid, or values beyond what cairo's fixed point holds).
    bool blitFastPath(const TextureQuad& quad, double x, double y);
    // A quad drawn through the texture's filters: the sampling set-up, then one path per kind
    // of source (one level, two levels mixed by weight).
    struct Sampling;
    void drawSampled(const TextureQuad& quad, float opacity, const Color3B& tint);
    Sampling setUpSampling(const TextureQuad& quad, const Color3B& tint) const;
    // Level-0 texels [x, x + w) x [y, y + h) that the quad's sampling can read.
    struct Footprint {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Footprint texelFootprint(const TextureQuad& quad, const Sampling& sampling) const;
    cairo_surface_t* tintedSource(const TextureQuad& quad, const Sampling& sampling, const Color3B& tint) const;
    void drawOneLevel(const TextureQuad& quad, const Sampling& sampling, cairo_surface_t* source, int level,
                      float opacity);
    void drawTwoLevels(const TextureQuad& quad, const Sampling& sampling, float opacity);
    void drawFineMix(const TextureQuad& quad, const Sampling& sampling, cairo_surface_t* mixed, float opacity);
    // Fills the quad's rectangle from `pattern`, times `opacity`.
    void fillWith(const TextureQuad& quad, cairo_pattern_t* pattern, float opacity);
    void drawMixedLevels(const TextureQuad& quad, const Sampling& sampling, float opacity);

    Image& _target;
    RenderStats _stats;
    std::vector<DrawnQuad>* _recording = nullptr;
    DrawnQuad* _record = nullptr;  // the record of the call in progress (null: not recording)
    int _clipDepth = 0;
    // The context is declared after its surface, so it goes first.
    cairo::Surface _surface;
    cairo::Context _cr;
    // The target's pixels for direct copies; null for an empty target.
    pixman::Image _pixmanTarget;
};

}  // namespace engine
