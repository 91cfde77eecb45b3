#pragma once

#include <memory>

#include "engine/render/RendererKind.h"

namespace engine {

class EglContext;
class GlesDevice;
class Image;
class Renderer;
class Texture2D;

// Which renderer draws the frames, and the GL context and device the GLES one needs (made on
// the first frame that needs them, on the engine thread). Without a GL context it draws with
// cairo and says so once.
class RenderBackend {
public:
    explicit RenderBackend(RendererKind kind = RendererKind::CAIRO);
    ~RenderBackend();
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    void setKind(RendererKind kind);
    RendererKind getKind() const { return _kind; }
    // The kind frames are drawn with: the asked one, or cairo when no GL context could be made.
    RendererKind getDrawingKind() const {
        return _kind == RendererKind::GLES && !_failed ? _kind : RendererKind::CAIRO;
    }

    // The renderer of one frame into `frame` (design points scaled by sx, sy; height in points).
    std::unique_ptr<Renderer> forFrame(Image& frame, float scaleX, float scaleY, float heightPoints);
    // Draws the GLES frames in the GL context current on this thread, made by the host (a
    // window's, or the one a device's GL view holds when it asks for drawing) instead of a
    // headless one of its own; false (and nothing changes) when that context cannot run the
    // renderer. The host keeps its context current on this thread and destroys it only after
    // loseContext.
    bool adoptCurrentContext();
    // The GLES device when one is made; null otherwise.
    GlesDevice* device() const { return _device.get(); }
    // Drops the GL context with everything in it (as a device's app sent to the background
    // loses it); the next GLES frame makes a new one and uploads the textures from their images.
    // A host's context is taken as gone: nothing is deleted in whatever context is current. The
    // engine's own context goes with its objects, and the context current before is current
    // again after.
    void loseContext();

    // A renderer into a render texture's pixels: the kind of the renderer drawing now on this
    // thread, else GLES when a device lives on this thread, else (or where GL cannot draw into
    // the texture) cairo.
    static std::unique_ptr<Renderer> forTexture(Texture2D& texture);

private:
    bool ensureDevice();

    RendererKind _kind;
    bool _failed = false;
    std::unique_ptr<EglContext> _context;
    std::unique_ptr<GlesDevice> _device;
};

}  // namespace engine
