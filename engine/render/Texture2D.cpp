#include "engine/render/Texture2D.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"

namespace engine {

// cairo surfaces over the level pixels, made on first draw and dropped when pixels change.
struct Texture2D::Surfaces {
    std::vector<cairo_surface_t*> levels;
    Image tinted;
    Color3B tint;
    cairo_surface_t* tintedSurface = nullptr;

    ~Surfaces() {
        for (cairo_surface_t* s : levels) {
            if (s) cairo_surface_destroy(s);
        }
        if (tintedSurface) cairo_surface_destroy(tintedSurface);
    }
};

namespace {

cairo_surface_t* surfaceOver(const Image& image) {
    // cairo only reads through this surface; the texture's pixels are never written by drawing.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data()));
    return cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                               image.stride());
}

// One level down: each pixel is the mean of the (up to) 2x2 block above it. Averaging
// premultiplied values keeps transparent pixels from darkening their neighbours.
Image halve(const Image& src) {
    const int w = std::max(1, src.width() / 2), h = std::max(1, src.height() / 2);
    Image dst(w, h);
    for (int y = 0; y < h; ++y) {
        const int y0 = std::min(src.height() - 1, y * 2), y1 = std::min(src.height() - 1, y * 2 + 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(src.width() - 1, x * 2), x1 = std::min(src.width() - 1, x * 2 + 1);
            const uint32_t p[4] = {src.pixel(x0, y0), src.pixel(x1, y0), src.pixel(x0, y1), src.pixel(x1, y1)};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 2;  // rounds the mean of four to nearest
                for (uint32_t v : p) sum += (v >> shift) & 0xffu;
                out |= (sum / 4) << shift;
            }
            dst.data()[size_t(y) * size_t(w) + size_t(x)] = out;
        }
    }
    return dst;
}

bool isFilter(unsigned f, bool allowMipmap) {
    if (f == Texture2D::NEAREST || f == Texture2D::LINEAR) return true;
    return allowMipmap && f >= Texture2D::NEAREST_MIPMAP_NEAREST && f <= Texture2D::LINEAR_MIPMAP_LINEAR;
}

bool isWrap(unsigned w) { return w == Texture2D::REPEAT || w == Texture2D::CLAMP_TO_EDGE; }

size_t imageBytes(const Image& image) { return image.empty() ? 0 : size_t(image.stride()) * size_t(image.height()); }

std::atomic<size_t> s_liveBytes{0};

}  // namespace

Texture2D::Texture2D() = default;
Texture2D::~Texture2D() { s_liveBytes.fetch_sub(_countedBytes, std::memory_order_relaxed); }

size_t Texture2D::getByteCount() const {
    size_t bytes = 0;
    for (const Image& level : _levels) bytes += imageBytes(level);
    if (_surfaces && _surfaces->tintedSurface) bytes += imageBytes(_surfaces->tinted);
    return bytes;
}

size_t Texture2D::getLiveBytes() { return s_liveBytes.load(std::memory_order_relaxed); }

void Texture2D::recountBytes() const {
    const size_t bytes = getByteCount();
    s_liveBytes.fetch_add(bytes, std::memory_order_relaxed);
    s_liveBytes.fetch_sub(_countedBytes, std::memory_order_relaxed);
    _countedBytes = bytes;
}

Texture2D* Texture2D::create(const Image& image) {
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithFile(const std::string& path) {
    Image image;
    if (!image.loadPNG(path)) return nullptr;
    return create(image);
}

bool Texture2D::initWithImage(const Image& image) {
    if (image.empty()) return false;
    _surfaces.reset();
    _levels.clear();
    _levels.push_back(image);
    recountBytes();
    return true;
}

Image* Texture2D::editImage() {
    if (_levels.empty()) return nullptr;
    _surfaces.reset();
    _levels.resize(1);
    recountBytes();
    return &_levels[0];
}

void Texture2D::generateMipmap() {
    if (_levels.empty()) return;
    _surfaces.reset();
    _levels.resize(1);
    while (_levels.back().width() > 1 || _levels.back().height() > 1) {
        Image next = halve(_levels.back());
        _levels.push_back(std::move(next));
    }
    recountBytes();
}

void Texture2D::setTexParameters(const TexParams& params) {
    TexParams p = _params;
    auto take = [](unsigned& field, unsigned value, bool ok, const char* what) {
        if (ok) {
            field = value;
        } else {
            log("Texture2D: unsupported %s %u ignored", what, value);
        }
    };
    take(p.minFilter, params.minFilter, isFilter(params.minFilter, true), "min filter");
    take(p.magFilter, params.magFilter, isFilter(params.magFilter, false), "mag filter");
    take(p.wrapS, params.wrapS, isWrap(params.wrapS), "wrap s");
    take(p.wrapT, params.wrapT, isWrap(params.wrapT), "wrap t");
    _params = p;
}

void Texture2D::setAntiAliasTexParameters() {
    _params.minFilter = hasMipmaps() ? LINEAR_MIPMAP_NEAREST : LINEAR;
    _params.magFilter = LINEAR;
}

void Texture2D::setAliasTexParameters() {
    _params.minFilter = hasMipmaps() ? NEAREST_MIPMAP_NEAREST : NEAREST;
    _params.magFilter = NEAREST;
}

void* Texture2D::nativeSurface(int level) const {
    if (level < 0 || size_t(level) >= _levels.size()) return nullptr;
    auto* self = const_cast<Texture2D*>(this);
    if (!_surfaces) self->_surfaces = std::make_unique<Surfaces>();
    auto& levels = self->_surfaces->levels;
    if (levels.size() < _levels.size()) levels.resize(_levels.size(), nullptr);
    if (!levels[size_t(level)]) levels[size_t(level)] = surfaceOver(_levels[size_t(level)]);
    return levels[size_t(level)];
}

void* Texture2D::nativeTintedSurface(const Color3B& color) const {
    if (_levels.empty()) return nullptr;
    if (color == Color3B::WHITE) return nativeSurface(0);
    nativeSurface(0);  // makes _surfaces
    Surfaces& s = *_surfaces;
    if (s.tintedSurface && s.tint == color) return s.tintedSurface;
    if (s.tintedSurface) cairo_surface_destroy(s.tintedSurface);
    const Image& src = _levels[0];
    s.tinted = Image(src.width(), src.height());
    const uint32_t m[3] = {color.r, color.g, color.b};
    for (size_t i = 0, n = size_t(src.width()) * size_t(src.height()); i < n; ++i) {
        const uint32_t p = src.data()[i];
        uint32_t out = p & 0xff000000u;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            out |= ((((p >> shift) & 0xffu) * m[c] + 127) / 255) << shift;
        }
        s.tinted.data()[i] = out;
    }
    s.tint = color;
    s.tintedSurface = surfaceOver(s.tinted);
    recountBytes();
    return s.tintedSurface;
}

std::string Texture2D::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<Texture2D | %d x %d, %d levels>", getPixelsWide(), getPixelsHigh(),
                  getMipmapLevelCount());
    return buf;
}

}  // namespace engine
