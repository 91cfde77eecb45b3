#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/DeviceTexture.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanHandles.h"

namespace engine {

// A picture to draw from: premultiplied pixels, optional mipmap levels, and the sampling
// parameters (the GL enum values, so callers can pass the numbers they know).
// One point is one pixel: there is no content scale.
class Texture2D : public Ref {
public:
    // Filters.
    static constexpr unsigned NEAREST = 9728;
    static constexpr unsigned LINEAR = 9729;
    static constexpr unsigned NEAREST_MIPMAP_NEAREST = 9984;
    static constexpr unsigned LINEAR_MIPMAP_NEAREST = 9985;
    static constexpr unsigned NEAREST_MIPMAP_LINEAR = 9986;
    static constexpr unsigned LINEAR_MIPMAP_LINEAR = 9987;
    // Wrap modes.
    static constexpr unsigned REPEAT = 10497;
    static constexpr unsigned CLAMP_TO_EDGE = 33071;

    struct TexParams {
        unsigned minFilter = LINEAR;
        unsigned magFilter = LINEAR;
        unsigned wrapS = CLAMP_TO_EDGE;
        unsigned wrapT = CLAMP_TO_EDGE;
    };

    Texture2D();
    // An autoreleased texture holding a copy of `image`; null when the image is empty.
    static Texture2D* create(const Image& image);
    // An autoreleased texture of a PNG file (straight alpha on disk); null when it cannot be read.
    static Texture2D* createWithFile(const std::string& path);
    // Replaces the pixels (drops mipmaps). Answers false for an empty image.
    bool initWithImage(const Image& image);

    int getPixelsWide() const { return _levels.empty() ? 0 : _levels[0].width(); }
    int getPixelsHigh() const { return _levels.empty() ? 0 : _levels[0].height(); }
    Size getContentSize() const { return Size(float(getPixelsWide()), float(getPixelsHigh())); }
    Size getContentSizeInPixels() const { return getContentSize(); }

    // Builds the chain of half-size levels down to 1x1 (box filter of premultiplied pixels).
    void generateMipmap();
    bool hasMipmaps() const { return _levels.size() > 1; }
    int getMipmapLevelCount() const { return int(_levels.size()); }
    // Level 0 is the picture itself. `level` must be < getMipmapLevelCount().
    const Image& getImage(int level = 0) const { return _levels[size_t(level)]; }
    // Level 0 for drawing into (render textures); drops the mipmaps and cached surfaces, since
    // they no longer match. Must not be resized. Null for an empty texture.
    Image* editImage();

    // Parameters take effect the next time the texture is drawn. Unknown values are ignored
    // (the previous value stays) with a log line.
    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return _params; }
    void setAntiAliasTexParameters();  // linear min/mag filters (mipmapped min when mipmaps exist)
    void setAliasTexParameters();      // nearest min/mag filters

    // Drawing back-end of engine/render: the cairo surface of a level, valid while the texture
    // lives and its pixels are unchanged.
    cairo_surface_t* nativeSurface(int level = 0) const;
    // The pixman image over the level-0 pixels for whole-pixel copies, set to repeat or to pad
    // at its edges; same lifetime as the surface.
    pixman_image_t* nativePixmanImage(bool repeat) const;
    // The same surface tinted by `color` (premultiplied multiply); the last tint is cached.
    cairo_surface_t* nativeTintedSurface(const Color3B& color) const;
    // A surface of the picture's size in which the level-0 texels [x, x + w) x [y, y + h)
    // (clamped to the picture) are tinted as above and no others are ever read or written, so
    // it samples exactly like the wholly tinted picture wherever drawing stays in the
    // rectangle. The last few are kept; a kept one of the same tint that holds the rectangle
    // serves too, so a frame drawn in several colours tints only its own pixels, once each.
    cairo_surface_t* nativeTintedRegion(const Color3B& color, int x, int y, int w, int h) const;

    // Level `level` and the next one mixed as level · keep / 255 + next · take / 255 (8-bit
    // weights, 1…255, as compositing applies them), each sampled bilinearly as drawing samples
    // it, on a grid twice as fine as the level: texel (i, j) of the surface holds the mix at the
    // level's coordinates (i / 2, j / 2), so it has 2 · width + 1 by 2 · height + 1 texels. Both
    // levels' bilinear pictures bend only on that grid (at the level's texel centres and edges,
    // where the next level's centres lie) when the next level is exactly half this one, so
    // sampling this surface bilinearly gives their mix, not an approximation of it; along an
    // odd side the next level's centres drift off the grid and the mix is close (a few levels
    // at its sharpest edges). The texels over the level-0 rectangle [x, x + w) x [y, y + h)
    // and a texel around it are mixed when first asked for (in tiles; others are never read or
    // written), and the picture is kept for the next ask, of any part at those weights: a part
    // drawn at a scale that stays put is mixed once, however it turns. A part's first ask at
    // weights not kept is only noted (a scale that changes every frame keeps nothing); the
    // last few weights are kept. Null on such a first ask, when the texture has no such levels
    // or when the rectangle misses the picture.
    cairo_surface_t* nativeMixedLevels(int level, int keep, int take, int x, int y, int w, int h) const;

    // Changes whenever the pixels or the levels change: a device copy of another version is stale.
    uint64_t getPixelsVersion() const { return _pixelsVersion; }
    // The drawing device's copy of the pixels (a GL texture), made and kept by the renderer that
    // draws the texture, and gone with it. Null until one is made.
    DeviceTexture* deviceTexture() const { return _device.get(); }
    void setDeviceTexture(std::unique_ptr<DeviceTexture> device) const;

    std::string getDescription() const;

    // Pixel bytes this texture holds: every level, the cached tinted copy if any, and the texels
    // of its tinted regions.
    size_t getByteCount() const;
    // The same summed over every live texture of the process (cached or not).
    static size_t getLiveBytes();

protected:
    ~Texture2D() override;

private:
    struct Surfaces;
    std::vector<Image> _levels;
    TexParams _params;
    std::unique_ptr<Surfaces> _surfaces;
    // Brings the live total up to date after the pixels held changed.
    void recountBytes() const;
    mutable size_t _countedBytes = 0;  // this texture's share of the live total
    uint64_t _pixelsVersion = 1;
    mutable std::unique_ptr<DeviceTexture> _device;
};

}  // namespace engine
