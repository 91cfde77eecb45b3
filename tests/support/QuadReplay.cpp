/*
 * Paints recorded quads a second time with plain cairo calls, so that the picture can be held
 * against another one. A replay clears the target, then takes the quads in order, each as an
 * unscaled copy or as a filtered drawing, depending on its record. Redrawing instead hands the
 * quads' inputs to a new renderer, which makes its choices afresh. The comparison reduces two
 * pictures to a pixel count, the count beyond a tolerance and the largest channel difference.
 */
#include "tests/support/QuadReplay.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/Texture2D.h"

namespace testsupport {

namespace {

cairo_matrix_t matrixOf(const double* v) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, v[0], v[1], v[2], v[3], v[4], v[5]);
    return m;
}

// The recorded matrix leads to texels of level 0, so a smaller level needs a further scale. With a
// texture 256 wide and a level 128 wide the factor is 0.5, and texel 100 becomes 50. The factor
// comes from the real sizes, which keeps it right where halving was rounded. The caller destroys
// the pattern.
cairo_pattern_t* levelPattern(const engine::DrawnQuad& d, int level) {
    const engine::Texture2D& tex = *d.quad.texture;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tex.nativeSurface(level));
    cairo_matrix_t m = matrixOf(d.toTexel);
    if (level > 0) {
        cairo_matrix_t s;
        cairo_matrix_init_scale(&s, double(tex.getImage(level).width()) / tex.getPixelsWide(),
                                double(tex.getImage(level).height()) / tex.getPixelsHigh());
        cairo_matrix_t scaled;
        // Order matters: the product applies `m` first, then `s`.
        cairo_matrix_multiply(&scaled, &m, &s);
        m = scaled;
    }
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, d.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(p, d.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    return p;
}

// Works in device pixels, without opacity, tint or smaller levels. With dx 5, dy 7 and a source
// origin of (10, 20), the filled rectangle starts at (15, 27) and shows texel (10, 20) there.
void copy(cairo_t* c, const engine::DrawnQuad& d) {
    cairo_identity_matrix(c);
    const bool repeat = d.quad.texture->getTexParameters().wrapS == engine::Texture2D::REPEAT &&
                        d.quad.texture->getTexParameters().wrapT == engine::Texture2D::REPEAT;
    cairo_set_source_surface(c, d.quad.texture->nativeSurface(0), d.dx, d.dy);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(c), repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_rectangle(c, d.dx + d.quad.source.origin.x, d.dy + d.quad.source.origin.y, d.quad.source.size.width,
                    d.quad.source.size.height);
    cairo_fill(c);
}

// One quad through its filter: as the renderer's recorded choice, or from level 0 only.
void sampled(cairo_t* c, const engine::DrawnQuad& d, ReplayLevels levels) {
    cairo_matrix_t device = matrixOf(d.device);
    cairo_set_matrix(c, &device);
    const bool tinted = d.tint != engine::Color3B::WHITE;
    // A tinted quad has a single surface, sampled with the level 0 matrix, so the recorded levels
    // and weights do not apply to it.
    const int count = levels == ReplayLevels::LevelZero || tinted ? 1 : d.levelCount;
    const int first = levels == ReplayLevels::LevelZero ? 0 : d.levels[0];
    auto patternFor = [&](int i) {
        if (tinted) {
            cairo_pattern_t* p = cairo_pattern_create_for_surface(d.quad.texture->nativeTintedSurface(d.tint));
            cairo_matrix_t m = matrixOf(d.toTexel);
            cairo_pattern_set_matrix(p, &m);
            cairo_pattern_set_filter(p, d.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(p, d.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            return p;
        }
        return levelPattern(d, i == 0 ? first : d.levels[i]);
    };
    cairo_rectangle(c, d.quad.quad.origin.x, d.quad.quad.origin.y, d.quad.quad.size.width, d.quad.quad.size.height);
    // An opaque single level can be filled directly; cairo_fill takes no alpha, so the other cases
    // clip to the quad and paint.
    if (count == 1 && d.opacity >= 1.0f) {
        cairo_pattern_t* p = patternFor(0);
        cairo_set_source(c, p);
        cairo_fill(c);
        cairo_pattern_destroy(p);
        return;
    }
    cairo_save(c);
    cairo_clip(c);
    if (count == 1) {
        cairo_pattern_t* p = patternFor(0);
        cairo_set_source(c, p);
        cairo_paint_with_alpha(c, d.opacity);
        cairo_pattern_destroy(p);
    } else {
        // The levels mixed inside the quad's clip, the mix painted without it: edges covered once.
        cairo_push_group(c);
        for (int i = 0; i < count; ++i) {
            cairo_pattern_t* p = patternFor(i);
            cairo_set_source(c, p);
            // The first level replaces the empty group and the others add to it: values 200 and
            // 100 with weights 0.25 and 0.75 give 50 + 75 = 125.
            cairo_set_operator(c, i == 0 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_ADD);
            cairo_paint_with_alpha(c, d.weights[i]);
            cairo_pattern_destroy(p);
        }
        cairo_pattern_t* group = cairo_pop_group(c);
        // Drops the clip before the group is painted; otherwise an edge pixel half covered in the
        // group would be halved again, to a quarter.
        cairo_restore(c);
        cairo_set_source(c, group);
        cairo_paint_with_alpha(c, d.opacity);
        cairo_pattern_destroy(group);
        return;
    }
    cairo_restore(c);
}

// SOURCE replaces the old pixels, alpha included; with the default operator a transparent colour
// would leave them standing.
void clearTo(cairo_t* c, const engine::Color4B& color) {
    cairo_save(c);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(c, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
    cairo_paint(c);
    cairo_restore(c);
}

}  // namespace

void replayQuads(engine::Image& target, const engine::Color4B& clear, const std::vector<engine::DrawnQuad>& quads,
                 ReplayLevels levels) {
    // The surface draws straight into the target's own memory, so the image must outlive it, and
    // the flush below completes the pixels before they are read.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.data()), CAIRO_FORMAT_ARGB32,
                                            target.width(), target.height(), target.stride());
    cairo_t* c = cairo_create(surface);
    clearTo(c, clear);
    for (const engine::DrawnQuad& d : quads) {
        if (d.copied) {
            copy(c, d);
        } else {
            sampled(c, d, levels);
        }
    }
    cairo_destroy(c);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

void redrawQuads(engine::Image& target, const engine::Color4B& clear, float scaleX, float scaleY, float heightPoints,
                 const std::vector<engine::DrawnQuad>& quads) {
    engine::CairoRenderer renderer(target, scaleX, scaleY, heightPoints);
    renderer.clear(clear);
    for (const engine::DrawnQuad& d : quads) renderer.drawTexture(d.transform, d.quad, d.opacity, d.tint);
}

// Pictures of different sizes count as wholly different, over the larger area. Otherwise a pixel
// is judged by its worst channel: 0xff102030 against 0xff102833 differs by 8 and 3, so it counts
// as beyond a tolerance of 7 but not of 8.
PictureDifference comparePictures(const engine::Image& a, const engine::Image& b, int tolerance) {
    PictureDifference out;
    if (a.width() != b.width() || a.height() != b.height()) {
        out.pixels = out.beyond = size_t(std::max(a.width() * a.height(), b.width() * b.height()));
        out.largest = 255;
        return out;
    }
    out.pixels = size_t(a.width()) * size_t(a.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 0xffu) - int((q >> shift) & 0xffu)));
            out.largest = std::max(out.largest, worst);
            if (worst > tolerance) ++out.beyond;
        }
    return out;
}

}  // namespace testsupport
