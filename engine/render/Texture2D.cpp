#include "engine/render/Texture2D.h"

#include <cairo.h>
#include <pixman.h>
#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"

namespace engine {

// cairo surfaces over the level pixels, made on first draw and dropped when pixels change.
struct Texture2D::Surfaces {
    struct Region {
        Color3B tint;
        int x = 0, y = 0, w = 0, h = 0;
        // A picture-sized mapping of which only the region's pages are ever touched: the
        // surface has the picture's size, so pixman samples it exactly as the picture itself.
        void* pixels = nullptr;
        size_t bytes = 0;
        cairo::Surface surface;
        uint64_t lastUse = 0;
    };
    std::vector<cairo::Surface> levels;
    pixman::Image pixmanLevel0;
    int pixmanRepeat = -1;  // the repeat mode last set on it
    Image tinted;
    Color3B tint;
    cairo::Surface tintedSurface;
    std::vector<Region> regions;
    // Two levels mixed on the fine grid, one picture per level and weights, shared by every
    // part drawn with them and filled a tile at a time as parts need it.
    struct Mixed {
        int level = 0, keep = 0, take = 0;
        int fineW = 0, fineH = 0, tilesX = 0, tilesY = 0;
        void* pixels = nullptr;
        size_t bytes = 0;
        cairo::Surface surface;
        std::vector<uint8_t> filled;  // per tile of kMixTile x kMixTile level texels
        size_t filledTiles = 0;
        uint64_t lastUse = 0;
    };
    std::vector<Mixed> mixed;
    // Parts asked for once at weights not kept: a second ask (a scale that stayed put) keeps them.
    struct Sighting {
        int level = 0, keep = 0, take = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        uint64_t lastUse = 0;
    };
    std::vector<Sighting> sightings;
    uint64_t uses = 0;

    ~Surfaces() {
        for (Region& r : regions) release(r);
        for (Mixed& m : mixed) release(m);
    }
    static void release(Mixed& m) {
        m.surface.reset();
        if (m.pixels) munmap(m.pixels, m.bytes);
        m.pixels = nullptr;
    }
    // The surface goes before the mapping it reads.
    static void release(Region& r) {
        r.surface.reset();
        if (r.pixels) munmap(r.pixels, r.bytes);
        r.pixels = nullptr;
    }
};

namespace {

cairo::Surface surfaceOver(const Image& image) {
    // cairo only reads through this surface; the texture's pixels are never written by drawing.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data()));
    return cairo::Surface(
        cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, image.width(), image.height(), image.stride()));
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

// Mixed level pairs kept per texture (a few scales at once), the level texels of one tile of
// a mix, and the parts asked for once that are remembered.
constexpr size_t kMixedLevels = 4;
constexpr int kMixTile = 16;
constexpr size_t kSightings = 256;

// Tinted regions kept per texture: enough for every coloured part of a few avatars.
constexpr size_t kTintedRegions = 32;
constexpr int kRegionGrid = 8;

// Premultiplied multiply of the colour channels by `color`, rounded: (v * m + 127) / 255, which
// for bytes equals (w + (w >> 8)) >> 8 with w = v * m + 128. Alpha is multiplied by 255, which
// leaves it as it is. Eight channels at a time where the processor has the lanes for it.
void tintRow(const uint32_t* src, uint32_t* dst, int count, const Color3B& color) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i factors = _mm_setr_epi16(color.b, color.g, color.r, 255, color.b, color.g, color.r, 255);
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    auto multiply = [&](__m128i channels) {
        const __m128i w = _mm_add_epi16(_mm_mullo_epi16(channels, factors), half);
        return _mm_srli_epi16(_mm_add_epi16(w, _mm_srli_epi16(w, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i lo = multiply(_mm_unpacklo_epi8(p, zero)), hi = multiply(_mm_unpackhi_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    const uint32_t r = color.r, g = color.g, b = color.b;
    for (; i < count; ++i) {
        const uint32_t p = src[i];
        dst[i] = (p & 0xff000000u) | ((((p >> 16) & 0xffu) * r + 127) / 255) << 16 |
                 ((((p >> 8) & 0xffu) * g + 127) / 255) << 8 | (((p & 0xffu) * b + 127) / 255);
    }
}

// The fine grid of nativeMixedLevels: texels [x0, x1) x [y0, y1) of `out` (a picture of
// `width` by `height`, 2 · base + 1 on each axis), texel k at base coordinate k / 2, hold
// base · keep / 255 + next · take / 255; both sampled bilinearly with padded edges, as drawing
// samples them.
void mixRegion(const Image& base, const Image& next, int keep, int take, uint32_t* out, int width, int height, int x0,
               int y0, int x1, int y1) {
    auto over = [](const Image& image) {
        return pixman::Image(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width(), image.height(),
                                                      const_cast<uint32_t*>(image.data()), image.stride()));
    };
    // An 8-bit alpha as a 16-bit colour that pixman brings back to exactly those 8 bits.
    auto solid = [](int alpha) {
        const pixman_color_t c{0, 0, 0, uint16_t(alpha * 257)};
        return pixman::Image(pixman_image_create_solid_fill(&c));
    };
    pixman::Image dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, out, width * 4));
    pixman::Image a = over(base), b = over(next);
    pixman::Image keepA = solid(keep), takeB = solid(take);
    if (!dst || !a || !b || !keepA || !takeB) return;
    // pixman samples the source at T · (texel centre); the centre u + 1/2 of fine texel u is to
    // land on base coordinate u / 2, and the next level's coordinates are base's times its size.
    auto place = [](pixman_image_t* image, double sx, double sy) {
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(sx / 2);
        t.matrix[0][2] = pixman_double_to_fixed(-sx / 4);
        t.matrix[1][1] = pixman_double_to_fixed(sy / 2);
        t.matrix[1][2] = pixman_double_to_fixed(-sy / 4);
        pixman_image_set_transform(image, &t);
        pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    };
    place(a.get(), 1, 1);
    place(b.get(), double(next.width()) / base.width(), double(next.height()) / base.height());
    const int w = x1 - x0, h = y1 - y0;
    pixman_image_composite32(PIXMAN_OP_SRC, a.get(), keepA.get(), dst.get(), x0, y0, 0, 0, x0, y0, w, h);
    pixman_image_composite32(PIXMAN_OP_ADD, b.get(), takeB.get(), dst.get(), x0, y0, 0, 0, x0, y0, w, h);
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
    // A tinted region's mapping is sparse: only the texels it tinted are ever touched.
    if (_surfaces) {
        for (const Surfaces::Region& r : _surfaces->regions) bytes += size_t(r.w) * size_t(r.h) * 4;
        for (const Surfaces::Mixed& m : _surfaces->mixed) bytes += m.filledTiles * (2 * kMixTile) * (2 * kMixTile) * 4;
    }
    return bytes;
}

size_t Texture2D::getLiveBytes() { return s_liveBytes.load(std::memory_order_relaxed); }

void Texture2D::setDeviceTexture(std::unique_ptr<DeviceTexture> device) const { _device = std::move(device); }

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
    ++_pixelsVersion;
    _levels.clear();
    _levels.push_back(image);
    recountBytes();
    return true;
}

Image* Texture2D::editImage() {
    if (_levels.empty()) return nullptr;
    _surfaces.reset();
    ++_pixelsVersion;
    _levels.resize(1);
    recountBytes();
    return &_levels[0];
}

void Texture2D::generateMipmap() {
    if (_levels.empty()) return;
    _surfaces.reset();
    ++_pixelsVersion;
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

cairo_surface_t* Texture2D::nativeSurface(int level) const {
    if (level < 0 || size_t(level) >= _levels.size()) return nullptr;
    auto* self = const_cast<Texture2D*>(this);
    if (!_surfaces) self->_surfaces = std::make_unique<Surfaces>();
    auto& levels = self->_surfaces->levels;
    if (levels.size() < _levels.size()) levels.resize(_levels.size());
    if (!levels[size_t(level)]) levels[size_t(level)] = surfaceOver(_levels[size_t(level)]);
    return levels[size_t(level)].get();
}

pixman_image_t* Texture2D::nativePixmanImage(bool repeat) const {
    if (_levels.empty()) return nullptr;
    nativeSurface(0);  // makes _surfaces
    Surfaces& s = *_surfaces;
    if (!s.pixmanLevel0) {
        // Only read through, like the cairo surface; sampled as cairo samples it for a copy.
        const Image& image = _levels[0];
        s.pixmanLevel0.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width(), image.height(),
                                                      const_cast<uint32_t*>(image.data()), image.stride()));
        if (!s.pixmanLevel0) return nullptr;
        pixman_image_set_filter(s.pixmanLevel0.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    // Setting a property makes pixman work out the image's flags again on the next draw.
    const pixman_repeat_t mode = repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD;
    if (s.pixmanRepeat != int(mode)) {
        pixman_image_set_repeat(s.pixmanLevel0.get(), mode);
        s.pixmanRepeat = int(mode);
    }
    return s.pixmanLevel0.get();
}

cairo_surface_t* Texture2D::nativeTintedSurface(const Color3B& color) const {
    if (_levels.empty()) return nullptr;
    if (color == Color3B::WHITE) return nativeSurface(0);
    nativeSurface(0);  // makes _surfaces
    Surfaces& s = *_surfaces;
    if (s.tintedSurface && s.tint == color) return s.tintedSurface.get();
    s.tintedSurface.reset();
    const Image& src = _levels[0];
    s.tinted = Image(src.width(), src.height());
    tintRow(src.data(), s.tinted.data(), src.width() * src.height(), color);
    s.tint = color;
    s.tintedSurface = surfaceOver(s.tinted);
    recountBytes();
    return s.tintedSurface.get();
}

cairo_surface_t* Texture2D::nativeTintedRegion(const Color3B& color, int x, int y, int w, int h) const {
    if (_levels.empty()) return nullptr;
    const Image& src = _levels[0];
    const int rx0 = std::clamp(x, 0, src.width()), ry0 = std::clamp(y, 0, src.height());
    const int rx1 = std::clamp(x + std::max(w, 0), rx0, src.width());
    const int ry1 = std::clamp(y + std::max(h, 0), ry0, src.height());
    if (rx1 <= rx0 || ry1 <= ry0) return nullptr;
    nativeSurface(0);  // makes _surfaces
    Surfaces& s = *_surfaces;
    ++s.uses;
    for (Surfaces::Region& r : s.regions) {
        if (r.tint == color && r.x <= rx0 && r.y <= ry0 && r.x + r.w >= rx1 && r.y + r.h >= ry1) {
            r.lastUse = s.uses;
            return r.surface.get();
        }
    }
    // Widened to the grid and a cell beyond, so a part that moves a little keeps its copy.
    const int x0 = std::max(0, (rx0 - kRegionGrid) / kRegionGrid * kRegionGrid);
    const int y0 = std::max(0, (ry0 - kRegionGrid) / kRegionGrid * kRegionGrid);
    const int x1 = std::min(src.width(), (rx1 + 2 * kRegionGrid - 1) / kRegionGrid * kRegionGrid);
    const int y1 = std::min(src.height(), (ry1 + 2 * kRegionGrid - 1) / kRegionGrid * kRegionGrid);
    Surfaces::Region* slot = nullptr;
    if (s.regions.size() < kTintedRegions) {
        slot = &s.regions.emplace_back();
    } else {
        // The least recently used copy is tinted anew in its own mapping, whose pages are in
        // memory already; what it held elsewhere is never sampled again.
        slot = &*std::min_element(
            s.regions.begin(), s.regions.end(),
            [](const Surfaces::Region& a, const Surfaces::Region& b) { return a.lastUse < b.lastUse; });
    }
    if (!slot->pixels) {
        const size_t bytes = size_t(src.width()) * size_t(src.height()) * 4;
        void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (map == MAP_FAILED) {
            s.regions.erase(s.regions.begin() + (slot - s.regions.data()));
            return nullptr;
        }
        slot->pixels = map;
        slot->bytes = bytes;
        slot->surface.reset(cairo_image_surface_create_for_data(static_cast<unsigned char*>(map), CAIRO_FORMAT_ARGB32,
                                                                src.width(), src.height(), src.stride()));
    } else {
        cairo_surface_flush(slot->surface.get());
    }
    slot->tint = color;
    slot->x = x0;
    slot->y = y0;
    slot->w = x1 - x0;
    slot->h = y1 - y0;
    auto* pixels = static_cast<uint32_t*>(slot->pixels);
    for (int row = y0; row < y1; ++row) {
        const size_t at = size_t(row) * size_t(src.width()) + size_t(x0);
        tintRow(src.data() + at, pixels + at, slot->w, color);
    }
    cairo_surface_mark_dirty(slot->surface.get());
    slot->lastUse = s.uses;
    recountBytes();
    return slot->surface.get();
}

cairo_surface_t* Texture2D::nativeMixedLevels(int level, int keep, int take, int x, int y, int w, int h) const {
    if (level < 0 || level + 1 >= int(_levels.size()) || keep <= 0 || take <= 0 || keep > 255 || take > 255)
        return nullptr;
    const Image& base = _levels[size_t(level)];
    const Image& next = _levels[size_t(level) + 1];
    // The level-0 rectangle in this level's texels, a texel beyond for the bilinear reach.
    const double sx = double(base.width()) / getPixelsWide(), sy = double(base.height()) / getPixelsHigh();
    const int rx0 = std::clamp(int(std::floor(x * sx)) - 1, 0, base.width());
    const int ry0 = std::clamp(int(std::floor(y * sy)) - 1, 0, base.height());
    const int rx1 = std::clamp(int(std::ceil((double(x) + std::max(w, 0)) * sx)) + 1, rx0, base.width());
    const int ry1 = std::clamp(int(std::ceil((double(y) + std::max(h, 0)) * sy)) + 1, ry0, base.height());
    if (rx1 <= rx0 || ry1 <= ry0) return nullptr;
    nativeSurface(0);  // makes _surfaces
    Surfaces& s = *_surfaces;
    ++s.uses;
    auto kept = std::find_if(s.mixed.begin(), s.mixed.end(), [&](const Surfaces::Mixed& m) {
        return m.level == level && m.keep == keep && m.take == take;
    });
    if (kept == s.mixed.end()) {
        // A scale that changes every frame (a zoom) would make a mix per frame, each costing more
        // than drawing the two levels once: a part's first ask at weights not kept is only noted.
        auto seen = std::find_if(s.sightings.begin(), s.sightings.end(), [&](const Surfaces::Sighting& v) {
            return v.level == level && v.keep == keep && v.take == take && v.x0 <= rx0 && v.y0 <= ry0 && v.x1 >= rx1 &&
                   v.y1 >= ry1;
        });
        if (seen == s.sightings.end()) {
            Surfaces::Sighting* note = nullptr;
            if (s.sightings.size() < kSightings) {
                note = &s.sightings.emplace_back();
            } else {
                note = &*std::min_element(
                    s.sightings.begin(), s.sightings.end(),
                    [](const Surfaces::Sighting& a, const Surfaces::Sighting& b) { return a.lastUse < b.lastUse; });
            }
            *note = {level, keep, take, rx0, ry0, rx1, ry1, s.uses};
            return nullptr;
        }
        s.sightings.erase(seen);
        if (s.mixed.size() >= kMixedLevels) {
            auto oldest = std::min_element(
                s.mixed.begin(), s.mixed.end(),
                [](const Surfaces::Mixed& a, const Surfaces::Mixed& b) { return a.lastUse < b.lastUse; });
            Surfaces::release(*oldest);
            s.mixed.erase(oldest);
        }
        Surfaces::Mixed m;
        m.level = level;
        m.keep = keep;
        m.take = take;
        m.fineW = 2 * base.width() + 1;
        m.fineH = 2 * base.height() + 1;
        m.tilesX = (base.width() + kMixTile) / kMixTile;  // level coordinates 0 … width, both ends
        m.tilesY = (base.height() + kMixTile) / kMixTile;
        m.bytes = size_t(m.fineW) * size_t(m.fineH) * 4;
        void* map = mmap(nullptr, m.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (map == MAP_FAILED) return nullptr;
        m.pixels = map;
        m.surface.reset(cairo_image_surface_create_for_data(static_cast<unsigned char*>(map), CAIRO_FORMAT_ARGB32,
                                                            m.fineW, m.fineH, m.fineW * 4));
        m.filled.assign(size_t(m.tilesX) * size_t(m.tilesY), 0);
        s.mixed.push_back(std::move(m));
        kept = s.mixed.end() - 1;
    }
    Surfaces::Mixed& m = *kept;
    m.lastUse = s.uses;
    // The fine texels k / 2 for level coordinates rx0 … rx1 (both ends), tile by tile; a run of
    // missing tiles of a row is mixed in one go.
    bool changed = false;
    for (int ty = ry0 / kMixTile; ty <= std::min(m.tilesY - 1, ry1 / kMixTile); ++ty) {
        for (int tx = rx0 / kMixTile; tx <= std::min(m.tilesX - 1, rx1 / kMixTile);) {
            if (m.filled[size_t(ty) * size_t(m.tilesX) + size_t(tx)]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end <= std::min(m.tilesX - 1, rx1 / kMixTile) &&
                   !m.filled[size_t(ty) * size_t(m.tilesX) + size_t(end)]) {
                m.filled[size_t(ty) * size_t(m.tilesX) + size_t(end)] = 1;
                ++m.filledTiles;
                ++end;
            }
            if (!changed) cairo_surface_flush(m.surface.get());
            changed = true;
            mixRegion(base, next, keep, take, static_cast<uint32_t*>(m.pixels), m.fineW, m.fineH, 2 * tx * kMixTile,
                      2 * ty * kMixTile, std::min(m.fineW, 2 * end * kMixTile),
                      std::min(m.fineH, 2 * (ty + 1) * kMixTile));
            tx = end;
        }
    }
    if (changed) {
        cairo_surface_mark_dirty(m.surface.get());
        recountBytes();
    }
    return m.surface.get();
}

std::string Texture2D::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<Texture2D | %d x %d, %d levels>", getPixelsWide(), getPixelsHigh(),
                  getMipmapLevelCount());
    return buf;
}

}  // namespace engine
