#include "engine/render/CairoRenderer.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/TexelMapping.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Node transforms are in points with y up; cairo wants target pixels with y down.
cairo_matrix_t baseMatrix(float sx, float sy, float heightPoints) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, 0, double(heightPoints) * sy);
    return m;
}

void setColor(cairo_t* c, const Color4F& color) { cairo_set_source_rgba(c, color.r, color.g, color.b, color.a); }

cairo_filter_t cairoFilter(unsigned glFilter) {
    // The mipmapped names sample each level with their first half: NEAREST_* or LINEAR_*.
    switch (glFilter) {
        case Texture2D::NEAREST:
        case Texture2D::NEAREST_MIPMAP_NEAREST:
        case Texture2D::NEAREST_MIPMAP_LINEAR: return CAIRO_FILTER_NEAREST;
        default: return CAIRO_FILTER_BILINEAR;
    }
}

bool isMipmapFilter(unsigned f) {
    return f >= Texture2D::NEAREST_MIPMAP_NEAREST && f <= Texture2D::LINEAR_MIPMAP_LINEAR;
}
bool blendsLevels(unsigned f) { return f == Texture2D::NEAREST_MIPMAP_LINEAR || f == Texture2D::LINEAR_MIPMAP_LINEAR; }

cairo_matrix_t cairoNodeToTexel(const TextureQuad& q) {
    const TexelMatrix t = engine::nodeToTexel(q);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.xx, t.yx, t.xy, t.yy, t.x0, t.y0);
    return m;
}

bool nearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// The 8-bit alpha compositing makes of a weight 0…1 (as a paint with that alpha gets it).
int alpha8(double weight) { return int(uint16_t(std::clamp(weight, 0.0, 1.0) * 65535 + 0.5)) >> 8; }

}  // namespace

CairoRenderer::CairoRenderer(Image& target, float scaleX, float scaleY, float targetHeightPoints)
    : Renderer(scaleX, scaleY, targetHeightPoints), _target(target) {
    setTargetPixels(target.width(), target.height());
    // An empty target still gets a valid (1x1, unused) surface so every call is harmless.
    _surface.reset(target.empty() ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)
                                  : cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.data()),
                                                                        CAIRO_FORMAT_ARGB32, target.width(),
                                                                        target.height(), target.stride()));
    _cr.reset(cairo_create(_surface.get()));
    if (!target.empty())
        _pixmanTarget.reset(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(), target.data(), target.stride()));
}

CairoRenderer::~CairoRenderer() {
    while (_clipDepth > 0) popClip();
}

std::unique_ptr<Renderer> CairoRenderer::createForTexture(Texture2D& texture) { return intoTexture(texture); }

std::unique_ptr<Renderer> CairoRenderer::intoTexture(Texture2D& texture) {
    Image* pixels = texture.editImage();
    if (!pixels) return nullptr;
    // Rows bottom-up: design y maps to row y directly (scale -1 on y against a zero height).
    return std::make_unique<CairoRenderer>(*pixels, 1.0f, -1.0f, 0.0f);
}

void CairoRenderer::clear(const Color4B& color) {
    cairo_t* c = _cr.get();
    cairo_save(c);
    cairo_identity_matrix(c);
    cairo_reset_clip(c);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(c, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
    cairo_paint(c);
    cairo_restore(c);
}

bool CairoRenderer::applyTransform(const AffineTransform& t) {
    cairo_matrix_t base = baseMatrix(scaleX(), scaleY(), targetHeightPoints());
    cairo_matrix_t node;
    cairo_matrix_init(&node, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_t m;
    // Node first, then the base: point -> design -> pixels.
    cairo_matrix_multiply(&m, &node, &base);
    // cairo keeps a context that was given a singular matrix in its error state for good, so a
    // node scaled to nothing would end all drawing of the frame; such a node covers no pixel.
    const double values[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    cairo_set_matrix(_cr.get(), &m);
    return true;
}

void CairoRenderer::fillRect(const AffineTransform& transform, const Rect& rect, const Color4F& color) {
    if (color.a <= 0 || rect.size.width == 0 || rect.size.height == 0) return;
    cairo_t* c = _cr.get();
    if (!applyTransform(transform)) return;
    cairo_set_source_rgba(c, color.r, color.g, color.b, color.a);
    cairo_rectangle(c, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(c);
}

}  // namespace engine

namespace engine {

void CairoRenderer::drawTexture(const AffineTransform& transform, const TextureQuad& q, float opacity,
                                const Color3B& tint) {
    if (!q.texture || q.texture->getPixelsWide() == 0 || opacity <= 0) return;
    if (q.quad.size.width <= 0 || q.quad.size.height <= 0 || q.source.size.width <= 0 || q.source.size.height <= 0) {
        return;
    }
    if (!applyTransform(transform)) return;
    _record = nullptr;
    if (_recording) {
        DrawnQuad drawn;
        drawn.transform = transform;
        drawn.quad = q;
        drawn.opacity = opacity;
        drawn.tint = tint;
        _recording->push_back(drawn);
        _record = &_recording->back();
    }
    cairo_t* c = _cr.get();
    // Device pixels from texels: the inverse of the pattern matrix, then the current matrix.
    cairo_matrix_t texelToNode = cairoNodeToTexel(q);
    if (cairo_matrix_invert(&texelToNode) != CAIRO_STATUS_SUCCESS) return;
    cairo_matrix_t ctm, texelToDevice;
    cairo_get_matrix(c, &ctm);
    cairo_matrix_multiply(&texelToDevice, &texelToNode, &ctm);
    const bool unitAxes = std::fabs(texelToDevice.xx - 1) < 1e-4 && std::fabs(texelToDevice.yy - 1) < 1e-4 &&
                          std::fabs(texelToDevice.xy) < 1e-4 && std::fabs(texelToDevice.yx) < 1e-4;
    if (unitAxes && nearInteger(texelToDevice.x0) && nearInteger(texelToDevice.y0) && opacity >= 1.0f &&
        tint == Color3B::WHITE) {
        drawFastPath(q, std::round(texelToDevice.x0), std::round(texelToDevice.y0));
        return;
    }
    drawSampled(q, opacity, tint);
}

// Whole-pixel copy: the source rectangle moved by an integer offset, composited without
// resampling (pixman's plain blit path).
void CairoRenderer::drawFastPath(const TextureQuad& q, double dx, double dy) {
    ++_stats.fastPathQuads;
    if (_record) {
        _record->copied = true;
        _record->dx = dx;
        _record->dy = dy;
    }
    if (blitFastPath(q, dx, dy)) return;
    cairo_t* c = _cr.get();
    cairo_identity_matrix(c);
    const auto* surface = q.texture->nativeSurface(0);
    cairo_set_source_surface(c, const_cast<cairo_surface_t*>(surface), dx, dy);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
    const Texture2D::TexParams& p = q.texture->getTexParameters();
    const bool repeat = p.wrapS == Texture2D::REPEAT && p.wrapT == Texture2D::REPEAT;
    cairo_pattern_set_extend(cairo_get_source(c), repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_rectangle(c, dx + q.source.origin.x, dy + q.source.origin.y, q.source.size.width, q.source.size.height);
    cairo_fill(c);
}

// What cairo does for the copy above comes down to one pixman composite of the covered pixels
// (cairo's image surfaces draw at once, so its drawing and these copies interleave in order);
// skipping its path, clip and pattern set-up per sprite is what keeps this path at plain cairo's
// speed.
bool CairoRenderer::blitFastPath(const TextureQuad& q, double dx, double dy) {
    if (_clipDepth > 0 || !_pixmanTarget) return false;
    const double left = dx + q.source.origin.x, top = dy + q.source.origin.y;
    const double right = left + q.source.size.width, bottom = top + q.source.size.height;
    // Well inside cairo's fixed-point range, where its edges are exactly these.
    const double limit = 1 << 22;
    for (double v : {dx, dy, left, top, right, bottom})
        if (!(std::fabs(v) < limit) || !nearInteger(v)) return false;
    const Texture2D::TexParams& p = q.texture->getTexParameters();
    pixman_image_t* source = q.texture->nativePixmanImage(p.wrapS == Texture2D::REPEAT && p.wrapT == Texture2D::REPEAT);
    if (!source) return false;
    const int x0 = int(std::max(0.0, std::round(left))), y0 = int(std::max(0.0, std::round(top)));
    const int x1 = int(std::min(double(_target.width()), std::round(right)));
    const int y1 = int(std::min(double(_target.height()), std::round(bottom)));
    if (x1 <= x0 || y1 <= y0) return true;  // nothing of it on the target
    const int ox = int(dx), oy = int(dy);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, _pixmanTarget.get(), x0 - ox, y0 - oy, 0, 0, x0, y0,
                             x1 - x0, y1 - y0);
    return true;
}

// What drawing one quad through the texture's filters needs, worked out once.
struct CairoRenderer::Sampling {
    cairo_matrix_t toTexel;        // node points -> level-0 texels
    cairo_matrix_t ctm;            // node points -> device pixels
    cairo_matrix_t deviceToTexel;  // device pixels -> level-0 texels
    double rho = 0;                // longest texel step per device pixel
    unsigned filter = 0;           // the texture's filter that applies (minifying or not)
    bool repeat = false;
    bool tinted = false;
    struct Pass {
        int level;
        double weight;
    };
    Pass passes[2] = {{0, 1.0}, {0, 0.0}};
    int passCount = 1;
    bool mipmapped = false;
};

CairoRenderer::Sampling CairoRenderer::setUpSampling(const TextureQuad& q, const Color3B& tint) const {
    Sampling s;
    const Texture2D& tex = *q.texture;
    const Texture2D::TexParams& params = tex.getTexParameters();
    s.toTexel = cairoNodeToTexel(q);
    // Level of detail as the GPU computes it: log2 of the longest texel step per device pixel.
    cairo_get_matrix(_cr.get(), &s.ctm);
    cairo_matrix_t deviceToNode = s.ctm;
    cairo_matrix_invert(&deviceToNode);
    cairo_matrix_multiply(&s.deviceToTexel, &deviceToNode, &s.toTexel);
    const cairo_matrix_t& d = s.deviceToTexel;
    s.rho = std::max(std::hypot(d.xx, d.yx), std::hypot(d.xy, d.yy));
    const double lambda = s.rho > 0 ? std::log2(s.rho) : 0;
    const bool minified = lambda > 0;
    s.filter = minified ? params.minFilter : params.magFilter;
    s.repeat = params.wrapS == Texture2D::REPEAT && params.wrapT == Texture2D::REPEAT;
    s.tinted = tint != Color3B::WHITE;
    if (minified && isMipmapFilter(s.filter) && tex.hasMipmaps() && !s.tinted) {
        const int maxLevel = tex.getMipmapLevelCount() - 1;
        if (blendsLevels(s.filter)) {
            const int l0 = std::min(maxLevel, int(std::floor(lambda)));
            const double f = l0 >= maxLevel ? 0.0 : lambda - l0;
            s.passes[0] = {l0, 1.0 - f};
            s.passes[1] = {std::min(maxLevel, l0 + 1), f};
            s.passCount = f > 1e-3 ? 2 : 1;
        } else {
            s.passes[0] = {std::min(maxLevel, int(std::floor(lambda + 0.5))), 1.0};
        }
        s.mipmapped = true;
    }
    return s;
}

// The level-0 texels a quad can read: pixman picks its sampling loop (and so its rounding) by
// whether the texels under the whole device box of the drawing lie inside the picture, so a
// copy that stands in for the picture holds that box mapped to texels plus the filter's reach,
// and the same loop runs as on the whole picture. Only pixels the quad covers at least in part
// take a sample, each within about a pixel of it, so texels further than that from the frame's
// own rectangle are never read with any weight: the box is cut to the frame plus that reach.
CairoRenderer::Footprint CairoRenderer::texelFootprint(const TextureQuad& q, const Sampling& s) const {
    double dlo[2] = {HUGE_VAL, HUGE_VAL}, dhi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int corner = 0; corner < 4; ++corner) {
        double px = q.quad.origin.x + (corner & 1 ? q.quad.size.width : 0);
        double py = q.quad.origin.y + (corner & 2 ? q.quad.size.height : 0);
        cairo_matrix_transform_point(&s.ctm, &px, &py);
        dlo[0] = std::min(dlo[0], px), dhi[0] = std::max(dhi[0], px);
        dlo[1] = std::min(dlo[1], py), dhi[1] = std::max(dhi[1], py);
    }
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int corner = 0; corner < 4; ++corner) {
        double px = corner & 1 ? std::ceil(dhi[0]) + 1 : std::floor(dlo[0]) - 1;
        double py = corner & 2 ? std::ceil(dhi[1]) + 1 : std::floor(dlo[1]) - 1;
        cairo_matrix_transform_point(&s.deviceToTexel, &px, &py);
        lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px);
        lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
    }
    const double margin = 2;
    const double reach = 2 * std::ceil(s.rho) + 2;
    const double frameW = q.rotated ? q.source.size.height : q.source.size.width;
    const double frameH = q.rotated ? q.source.size.width : q.source.size.height;
    lo[0] = std::max(lo[0] - margin, q.source.origin.x - reach);
    lo[1] = std::max(lo[1] - margin, q.source.origin.y - reach);
    hi[0] = std::min(hi[0] + margin, q.source.origin.x + frameW + reach);
    hi[1] = std::min(hi[1] + margin, q.source.origin.y + frameH + reach);
    const double limit = 1 << 24;  // far outside any texture: clamped by the texture anyway
    Footprint f;
    f.x = int(std::clamp(std::floor(lo[0]), -limit, limit));
    f.y = int(std::clamp(std::floor(lo[1]), -limit, limit));
    f.w = int(std::clamp(std::ceil(hi[0]), -limit, limit)) - f.x;
    f.h = int(std::clamp(std::ceil(hi[1]), -limit, limit)) - f.y;
    return f;
}

// A tinted quad samples a tinted copy of just the texels it can reach. A repeating texture can
// reach any texel, so it is tinted whole.
cairo_surface_t* CairoRenderer::tintedSource(const TextureQuad& q, const Sampling& s, const Color3B& tint) const {
    const Texture2D& tex = *q.texture;
    if (s.repeat) return tex.nativeTintedSurface(tint);
    const Footprint f = texelFootprint(q, s);
    cairo_surface_t* region = tex.nativeTintedRegion(tint, f.x, f.y, f.w, f.h);
    // A footprint wholly outside the picture samples only its padded edge: whole tint.
    return region ? region : tex.nativeTintedSurface(tint);
}

namespace {

// The pattern that samples `surface` (the texture's level `level`, or a copy of its size) over
// the quad.
cairo::Pattern levelPattern(cairo_surface_t* surface, const Texture2D& tex, int level, const cairo_matrix_t& toTexel,
                            unsigned filter, bool repeat) {
    cairo::Pattern pattern(cairo_pattern_create_for_surface(surface));
    cairo_matrix_t m = toTexel;
    if (level > 0) {
        const Image& img = tex.getImage(level);
        cairo_matrix_t s;
        cairo_matrix_init_scale(&s, double(img.width()) / tex.getPixelsWide(),
                                double(img.height()) / tex.getPixelsHigh());
        cairo_matrix_multiply(&m, &toTexel, &s);
    }
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_pattern_set_filter(pattern.get(), cairoFilter(filter));
    cairo_pattern_set_extend(pattern.get(), repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    return pattern;
}

void copyMatrix(const cairo_matrix_t& m, double* out) {
    const double values[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    std::copy(values, values + 6, out);
}

}  // namespace

void CairoRenderer::drawSampled(const TextureQuad& q, float opacity, const Color3B& tint) {
    ++_stats.sampledQuads;
    const Sampling s = setUpSampling(q, tint);
    if (s.mipmapped) ++_stats.mipmappedQuads;
    if (_record) {
        copyMatrix(s.ctm, _record->device);
        copyMatrix(s.toTexel, _record->toTexel);
        _record->nearest = cairoFilter(s.filter) == CAIRO_FILTER_NEAREST;
        _record->repeat = s.repeat;
        _record->levelCount = s.passCount;
        for (int i = 0; i < 2; ++i) {
            _record->levels[i] = s.passes[i].level;
            _record->weights[i] = s.passes[i].weight;
        }
    }
    const Texture2D& tex = *q.texture;
    if (s.tinted) {
        drawOneLevel(q, s, tintedSource(q, s, tint), 0, opacity);
    } else if (s.passCount == 1) {
        drawOneLevel(q, s, tex.nativeSurface(s.passes[0].level), s.passes[0].level, opacity);
    } else {
        drawTwoLevels(q, s, opacity);
    }
}

// Two levels of a part drawn at a scale that stays put are mixed once (on a fine grid, see
// Texture2D::nativeMixedLevels) and then drawn in one pass: a frame of many small avatars
// draws each part once. A weight that comes to 0 in 8 bits leaves that one level alone. A
// repeating texture (any texel reachable), levels sampled nearest and a mix not (yet) kept
// take the two levels through a group.
void CairoRenderer::drawTwoLevels(const TextureQuad& q, const Sampling& s, float opacity) {
    const Texture2D& tex = *q.texture;
    const int keep = alpha8(s.passes[0].weight), take = alpha8(s.passes[1].weight);
    if (take == 0 || keep == 0) {
        const int level = s.passes[take == 0 ? 0 : 1].level;
        drawOneLevel(q, s, tex.nativeSurface(level), level, opacity);
        return;
    }
    // The fine grid holds the bilinear pictures of the levels: levels sampled nearest differ.
    if (!s.repeat && cairoFilter(s.filter) == CAIRO_FILTER_BILINEAR) {
        const Footprint f = texelFootprint(q, s);
        if (cairo_surface_t* mixed = tex.nativeMixedLevels(s.passes[0].level, keep, take, f.x, f.y, f.w, f.h)) {
            drawFineMix(q, s, mixed, opacity);
            return;
        }
    }
    drawMixedLevels(q, s, opacity);
}

// The mix of two levels on its fine grid (Texture2D::nativeMixedLevels), sampled bilinearly
// where the level would have been: fine coordinate = 2 · level coordinate + 1/2. The quad's
// edges cover their pixels once, as a quad of one level does.
void CairoRenderer::drawFineMix(const TextureQuad& q, const Sampling& s, cairo_surface_t* mixed, float opacity) {
    cairo::Pattern pattern = levelPattern(mixed, *q.texture, s.passes[0].level, s.toTexel, s.filter, s.repeat);
    cairo_matrix_t toLevel, toFine, fine;
    cairo_pattern_get_matrix(pattern.get(), &toLevel);
    cairo_matrix_init(&toFine, 2, 0, 0, 2, 0.5, 0.5);
    cairo_matrix_multiply(&fine, &toLevel, &toFine);
    cairo_pattern_set_matrix(pattern.get(), &fine);
    fillWith(q, pattern.get(), opacity);
}

void CairoRenderer::fillWith(const TextureQuad& q, cairo_pattern_t* pattern, float opacity) {
    cairo_t* c = _cr.get();
    cairo_rectangle(c, q.quad.origin.x, q.quad.origin.y, q.quad.size.width, q.quad.size.height);
    if (opacity >= 1.0f) {
        cairo_set_source(c, pattern);
        cairo_fill(c);
        return;
    }
    cairo_save(c);
    cairo_clip(c);
    cairo_set_source(c, pattern);
    cairo_paint_with_alpha(c, opacity);
    cairo_restore(c);
}

// One level (or a copy of its size: tinted) sampled by the texture's filter.
void CairoRenderer::drawOneLevel(const TextureQuad& q, const Sampling& s, cairo_surface_t* source, int level,
                                 float opacity) {
    cairo::Pattern pattern = levelPattern(source, *q.texture, level, s.toTexel, s.filter, s.repeat);
    fillWith(q, pattern.get(), opacity);
}

// Two levels mixed by weight inside a group: (1 - f) * A + f * B, then composited once. The
// group is drawn inside the quad's clip and painted without it, so the quad's edges cover their
// pixels once (through the clip again they would count twice: lighter edges, darker seams).
void CairoRenderer::drawMixedLevels(const TextureQuad& q, const Sampling& s, float opacity) {
    ++_stats.groupMixedQuads;
    cairo_t* c = _cr.get();
    cairo_save(c);
    cairo_rectangle(c, q.quad.origin.x, q.quad.origin.y, q.quad.size.width, q.quad.size.height);
    cairo_clip(c);
    cairo_push_group(c);
    for (int i = 0; i < s.passCount; ++i) {
        const int level = s.passes[i].level;
        cairo::Pattern pattern =
            levelPattern(q.texture->nativeSurface(level), *q.texture, level, s.toTexel, s.filter, s.repeat);
        cairo_set_source(c, pattern.get());
        cairo_set_operator(c, i == 0 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_ADD);
        cairo_paint_with_alpha(c, s.passes[i].weight);
    }
    cairo::Pattern group(cairo_pop_group(c));
    cairo_restore(c);
    cairo_set_source(c, group.get());
    cairo_paint_with_alpha(c, opacity);
}

void CairoRenderer::drawPolygon(const AffineTransform& transform, const Vec2* points, size_t count, const Color4F& fill,
                                float borderWidth, const Color4F& borderColor) {
    if (!points || count < 2) return;
    cairo_t* c = _cr.get();
    if (!applyTransform(transform)) return;
    cairo_new_path(c);
    cairo_move_to(c, points[0].x, points[0].y);
    for (size_t i = 1; i < count; ++i) cairo_line_to(c, points[i].x, points[i].y);
    cairo_close_path(c);
    if (fill.a > 0 && count >= 3) {
        setColor(c, fill);
        cairo_fill_preserve(c);
    }
    if (borderWidth > 0 && borderColor.a > 0) {
        setColor(c, borderColor);
        cairo_set_line_width(c, borderWidth);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
        cairo_stroke_preserve(c);
    }
    cairo_new_path(c);
}

void CairoRenderer::drawSegment(const AffineTransform& transform, const Vec2& from, const Vec2& to, float width,
                                const Color4F& color) {
    if (width <= 0 || color.a <= 0) return;
    cairo_t* c = _cr.get();
    if (!applyTransform(transform)) return;
    cairo_new_path(c);
    cairo_move_to(c, from.x, from.y);
    cairo_line_to(c, to.x, to.y);
    setColor(c, color);
    cairo_set_line_width(c, width);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(c);
}

void CairoRenderer::drawDot(const AffineTransform& transform, const Vec2& centre, float radius, const Color4F& color) {
    if (radius <= 0 || color.a <= 0) return;
    cairo_t* c = _cr.get();
    if (!applyTransform(transform)) return;
    cairo_new_path(c);
    cairo_arc(c, centre.x, centre.y, radius, 0, 2 * M_PI);
    setColor(c, color);
    cairo_fill(c);
}

void CairoRenderer::pushClipRect(const AffineTransform& transform, const Rect& rect) {
    cairo_t* c = _cr.get();
    cairo_save(c);
    cairo_new_path(c);
    if (applyTransform(transform)) {
        cairo_rectangle(c, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    } else {
        // A clip squashed to nothing shows nothing of what it holds.
        cairo_identity_matrix(c);
        cairo_rectangle(c, 0, 0, 0, 0);
    }
    cairo_clip(c);
    ++_clipDepth;
}

void CairoRenderer::popClip() {
    if (_clipDepth == 0) return;
    cairo_restore(_cr.get());
    --_clipDepth;
}

}  // namespace engine
