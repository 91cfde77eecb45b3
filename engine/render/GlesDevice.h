#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class Texture2D;
class GlesTexture;

// What the GLES renderer asked of GL, for tests and benchmarks.
struct GlesCounters {
    size_t glCalls = 0;         // every GL entry point called through the device and its renderers
    size_t drawCalls = 0;       // glDrawArrays
    size_t textureUploads = 0;  // textures (with their mipmaps) sent to GL
    size_t uploadedBytes = 0;
};

// The GL objects the GLES renderer draws with, in the context current on this thread: the
// shader program, the vertex buffer, the textures' copies (uploaded once per version of their
// pixels, kept while the texture lives), and the framebuffers frames are drawn into.
// Destroying the device (before its context) forgets every texture copy; a texture drawn later
// through another device is uploaded again from its image, so a lost context is survivable.
class GlesDevice {
public:
    // Vertex attributes: position in target pixels, texture coordinates, premultiplied colour.
    static constexpr int kFloatsPerVertex = 8;

    // Null, with `error` set, when the current context cannot run the renderer.
    static std::unique_ptr<GlesDevice> create(std::string* error = nullptr);
    ~GlesDevice();
    // Forgets every GL object without a GL call, for a device whose context cannot be made
    // current any more: destroying it then deletes nothing.
    void abandon();
    GlesDevice(const GlesDevice&) = delete;
    GlesDevice& operator=(const GlesDevice&) = delete;

    // The device made last on this thread; null when none, or once that one went.
    static GlesDevice* current();

    // Binds the texture's GL copy to unit 0, uploading the pixels when the device holds no copy
    // of their version, and sets its filters and wraps. Answers false (nothing bound) when the
    // texture is empty or larger than GL takes.
    bool bind(const Texture2D& texture);
    // A 1x1 opaque white texture for solid fills.
    void bindWhite();
    // Answers the GL name of the texture's copy (0: none), uploading it as bind does.
    unsigned textureName(const Texture2D& texture);
    // The texture's pixels were drawn into through GL and read back: the copy is their version.
    void markInSync(const Texture2D& texture);

    // Sends `count` vertices and draws them as triangles with the program.
    void drawTriangles(const std::vector<float>& vertices);
    // Sets the mapping of target pixels (y down) to clip space for a target of w x h pixels;
    // `flipped`: row 0 of the target is GL's top row (frames), else GL's row 0 (textures).
    void setViewport(int w, int h, bool flipped);

    // A framebuffer with a colour texture and a stencil buffer of the size, kept while the size
    // stays (frames are drawn into it and read back).
    unsigned frameFramebuffer(int w, int h);
    // A framebuffer drawing into a texture's GL copy, with its own stencil buffer; zeros when GL
    // cannot draw into it.
    struct TextureTarget {
        unsigned framebuffer = 0, stencil = 0;
    };
    TextureTarget textureFramebuffer(unsigned textureName, int w, int h);
    void releaseTextureFramebuffer(TextureTarget& target);
    // Which renderer's framebuffer and state GL holds now (renderers nest: a render texture
    // drawn inside a frame); renderers set up their state again when they are not the one.
    const void* activeTarget() const { return _active; }
    void setActiveTarget(const void* target) { _active = target; }

    // Draws the last frame drawn (the frame buffer's picture) over the whole default framebuffer
    // of w x h pixels, for a window to show; the host swaps.
    void presentFrame(int w, int h);
    // GL_RENDERER of the current context, for logs.
    static std::string rendererName();

    GlesCounters& counters() { return _counters; }
    void count(size_t calls = 1) { _counters.glCalls += calls; }
    int maxTextureSize() const { return _maxTextureSize; }

    // For GlesTexture: bookkeeping of the live copies.
    void adopt(GlesTexture* texture) { _textures.insert(texture); }
    void release(GlesTexture* texture, unsigned name);

private:
    GlesDevice() = default;
    bool init(std::string* error);
    void deletePending();
    unsigned newStencilBuffer(int w, int h);

    unsigned _program = 0, _buffer = 0, _white = 0;
    int _aPos = -1, _aUV = -1, _aColor = -1, _uScale = -1, _uOffset = -1, _uTexture = -1;
    int _maxTextureSize = 0;
    bool _saidTooLarge = false;
    struct Frame {
        unsigned framebuffer = 0, colour = 0, stencil = 0;
        int w = 0, h = 0;
    } _frame;
    const void* _active = nullptr;
    std::unordered_set<GlesTexture*> _textures;
    std::vector<unsigned> _pendingDeletes;  // names of copies whose textures went
    GlesCounters _counters;
};

}  // namespace engine
