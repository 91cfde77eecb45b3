#pragma once

#include <memory>
#include <vector>

#include "engine/render/GlesDevice.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws through GLES 2 with a device's program and texture copies. Quads are batched while
// they sample the same texture (one blend mode: premultiplied "over"); rectangular clips
// become the scissor box, turned ones the stencil. A frame is drawn into the device's frame
// buffer and read into its image when the renderer goes; a render texture is drawn into its
// texture's GL copy through a framebuffer object and read back into the texture's pixels.
class GlesRenderer : public Renderer {
public:
    GlesRenderer(GlesDevice& device, Image& frame, float scaleX, float scaleY, float targetHeightPoints);
    ~GlesRenderer() override;

    void clear(const Color4B& color) override;
    void fillRect(const AffineTransform& transform, const Rect& rect, const Color4F& color) override;
    void drawTexture(const AffineTransform& transform, const TextureQuad& quad, float opacity = 1.0f,
                     const Color3B& tint = Color3B::WHITE) override;
    void drawPolygon(const AffineTransform& transform, const Vec2* points, size_t count, const Color4F& fill,
                     float borderWidth, const Color4F& borderColor) override;
    void drawSegment(const AffineTransform& transform, const Vec2& from, const Vec2& to, float width,
                     const Color4F& color) override;
    void drawDot(const AffineTransform& transform, const Vec2& centre, float radius, const Color4F& color) override;
    void pushClipRect(const AffineTransform& transform, const Rect& rect) override;
    void popClip() override;
    std::unique_ptr<Renderer> createForTexture(Texture2D& texture) override;

    // Into `texture`'s level 0 (rows bottom-up as render textures hold them). Null when GL
    // cannot draw into it.
    static std::unique_ptr<GlesRenderer> forTexture(GlesDevice& device, Texture2D& texture);

    GlesDevice& device() { return _device; }

private:
    GlesRenderer(GlesDevice& device, Texture2D& texture);
    struct Vertex {
        float x, y, u, v;
    };
    struct Clip {
        bool stencil = false;
        int box[4] = {0, 0, 0, 0};  // the scissor box before this clip (x0, y0, x1, y1)
        Vertex corners[4];          // stencil: the clip's corners in target pixels
    };

    // Binds this renderer's framebuffer and sets its viewport, scissor and stencil again when
    // another renderer used GL since.
    void activate();
    void applyClipState();
    void flush();
    // Node points -> target pixels, or false when nothing can be drawn with the transform.
    bool toDevice(const AffineTransform& transform, AffineTransform* out) const;
    // Starts or continues the batch of `texture` (null: solid colour).
    void useTexture(const Texture2D* texture);
    void addTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const float colour[4]);
    void addFan(const std::vector<Vec2>& points, const AffineTransform& toPixels, const float colour[4]);
    void addQuadCorners(const Vertex* corners, const float colour[4]);
    void drawStencilQuad(const Vertex* corners, bool increment);
    void readBack();

    GlesDevice& _device;
    Image* _frame = nullptr;
    Texture2D* _texture = nullptr;
    GlesDevice::TextureTarget _textureTarget;
    unsigned _framebuffer = 0;
    int _w = 0, _h = 0;
    bool _flipped = true;  // frames: row 0 at GL's top
    std::vector<float> _vertices;
    const Texture2D* _batchTexture = nullptr;
    bool _batchOpen = false;
    std::vector<Clip> _clips;
    int _scissor[4] = {0, 0, 0, 0};  // in target pixels, y down
    int _stencilDepth = 0;
};

}  // namespace engine
