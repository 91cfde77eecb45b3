/*
 * Turns quads, shapes and clips on the CPU into triangles in target pixels, batched while
 * consecutive draws share a texture. Draws go through toDevice, useTexture and addTriangle, and
 * flush sends the batch; whatever changes the clip or the target must flush first, or earlier
 * triangles would be drawn under the new state. activate takes GL over when another renderer had
 * it, so renderers can nest. Clips are a scissor box plus, for turned rectangles, a depth count in
 * the stencil buffer. The pixels reach the Image or Texture2D only when the destructor reads them
 * back.
 */
#include "engine/render/GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/render/GlesTexture.h"
#include "engine/render/Image.h"
#include "engine/render/TexelMapping.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

void premultiplied(const Color4F& c, float out[4]) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    out[0] = c.r * a, out[1] = c.g * a, out[2] = c.b * a, out[3] = a;
}

Vec2 unit(const Vec2& v) {
    const float len = std::hypot(v.x, v.y);
    return len > 0 ? Vec2(v.x / len, v.y / len) : Vec2(0, 0);
}

// Points around a circle (or the half from `from` turning through +90 degrees): enough that a
// chord strays less than a quarter pixel at `pixelsPerPoint`.
std::vector<Vec2> arc(const Vec2& centre, float radius, float fromAngle, float sweep, float pixelsPerPoint) {
    const float r = radius * std::max(pixelsPerPoint, 1e-3f);
    // A chord spanning angle s strays r * (1 - cos(s / 2)) from the circle, so a quarter pixel
    // allows s = 2 * acos(1 - 0.25 / r). At r = 8 pixels s is about 0.50, and a full circle takes
    // ceil(12.5) = 13 steps. The inner max keeps acos within its range for tiny radii, and the
    // clamp holds the count to 4..256.
    const int steps = std::clamp(
        int(std::ceil(std::fabs(sweep) / (2 * std::acos(std::max(0.0f, 1 - 0.25f / std::max(r, 0.25f)))))), 4, 256);
    std::vector<Vec2> points;
    points.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const float t = fromAngle + sweep * float(i) / float(steps);
        points.emplace_back(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
    }
    return points;
}

// Square root of the area scale, a mean of both axes: scales 2 and 8 give 4.
float pixelsPerPoint(const AffineTransform& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

}  // namespace

GlesRenderer::GlesRenderer(GlesDevice& device, Image& frame, float scaleX, float scaleY, float targetHeightPoints)
    : Renderer(scaleX, scaleY, targetHeightPoints), _device(device), _frame(&frame) {
    _w = frame.width(), _h = frame.height();
    setTargetPixels(_w, _h);
    if (!frame.empty()) _framebuffer = device.frameFramebuffer(_w, _h);
    _scissor[2] = _w, _scissor[3] = _h;
    // Must come before the clear, which acts on the bound framebuffer and only inside the scissor
    // box; activate sets that box to the whole target.
    activate();
    if (_framebuffer) {
        glClear(GL_STENCIL_BUFFER_BIT);
        device.count();
    }
}

GlesRenderer::GlesRenderer(GlesDevice& device, Texture2D& texture)
    : Renderer(1.0f, -1.0f, 0.0f), _device(device), _texture(&texture), _flipped(false) {
    _w = texture.getPixelsWide(), _h = texture.getPixelsHigh();
    setTargetPixels(_w, _h);
    _scissor[2] = _w, _scissor[3] = _h;
}

std::unique_ptr<GlesRenderer> GlesRenderer::forTexture(GlesDevice& device, Texture2D& texture) {
    // Its GL copy holds the pixels drawn so far (begin does not clear); a copy with a mipmap
    // chain is made again without one, as drawing into the pixels drops the levels.
    unsigned name = device.textureName(texture);
    auto* copy = dynamic_cast<GlesTexture*>(texture.deviceTexture());
    if (name && copy && copy->hasMipmaps()) {
        texture.editImage();
        name = device.textureName(texture);
    }
    if (!name) return nullptr;
    std::unique_ptr<GlesRenderer> renderer(new GlesRenderer(device, texture));
    renderer->_textureTarget = device.textureFramebuffer(name, renderer->_w, renderer->_h);
    if (!renderer->_textureTarget.framebuffer) return nullptr;
    renderer->_framebuffer = renderer->_textureTarget.framebuffer;
    renderer->activate();
    glClear(GL_STENCIL_BUFFER_BIT);
    device.count();
    return renderer;
}

// Open clips go first, and popping one draws the waiting triangles while it is still in force; the
// read-back needs everything drawn and the framebuffer alive.
GlesRenderer::~GlesRenderer() {
    while (!_clips.empty()) popClip();
    flush();
    readBack();
    if (_textureTarget.framebuffer) _device.releaseTextureFramebuffer(_textureTarget);
    // A later renderer could be made at the same address and would then take the GL state for its
    // own.
    if (_device.activeTarget() == this) _device.setActiveTarget(nullptr);
}

std::unique_ptr<Renderer> GlesRenderer::createForTexture(Texture2D& texture) {
    // The waiting triangles may sample the texture that is about to be drawn into, so they go out
    // with its present pixels.
    flush();
    return forTexture(_device, texture);
}

// Does nothing while this renderer's state is in GL; otherwise it brings back the framebuffer,
// pixel mapping and clip that another renderer replaced. Each path that draws, clears or reads
// comes through here first.
void GlesRenderer::activate() {
    if (_device.activeTarget() == this || !_framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    _device.count();
    _device.setViewport(_w, _h, _flipped);
    _device.setActiveTarget(this);
    applyClipState();
}

void GlesRenderer::applyClipState() {
    const int w = _scissor[2] - _scissor[0], h = _scissor[3] - _scissor[1];
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom. In a flipped target 100 high, rows 10 to 30 become y
    // = 100 - 30 = 70 with height 20.
    glScissor(_scissor[0], _flipped ? _h - _scissor[3] : _scissor[1], std::max(w, 0), std::max(h, 0));
    if (_stencilDepth > 0) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, _stencilDepth, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    _device.count(_stencilDepth > 0 ? 5 : 3);
}

// Null stands for the plain white texture, which is why _batchOpen is needed to tell it from no
// batch yet. The pointer is kept until the flush, so the texture has to live that long.
void GlesRenderer::useTexture(const Texture2D* texture) {
    if (_batchOpen && _batchTexture == texture) return;
    flush();
    _batchTexture = texture;
    _batchOpen = true;
}

// If the texture cannot be bound the triangles are dropped, not kept for later. The batch's
// texture stays set, so drawing may go on with it.
void GlesRenderer::flush() {
    if (_vertices.empty()) return;
    activate();
    if (_framebuffer && (_batchTexture ? _device.bind(*_batchTexture) : (_device.bindWhite(), true)))
        _device.drawTriangles(_vertices);
    _vertices.clear();
}

// Refuses a transform that holds a non-finite value or flattens the plane, so callers give up
// before NaN or empty triangles reach the batch.
bool GlesRenderer::toDevice(const AffineTransform& transform, AffineTransform* out) const {
    *out = affineConcat(transform, baseTransform());
    return finite(*out) && std::fabs(out->a * out->d - out->b * out->c) > 1e-12f;
}

void GlesRenderer::addTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const float colour[4]) {
    for (const Vertex* v : {&a, &b, &c}) {
        _vertices.insert(_vertices.end(), {v->x, v->y, v->u, v->v, colour[0], colour[1], colour[2], colour[3]});
    }
}

void GlesRenderer::addQuadCorners(const Vertex* c, const float colour[4]) {
    addTriangle(c[0], c[1], c[2], colour);
    addTriangle(c[0], c[2], c[3], colour);
}

// Correct when the whole shape is visible from its first point, as convex ones are. Texture
// coordinate 0.5 is the middle of the single white texel.
void GlesRenderer::addFan(const std::vector<Vec2>& points, const AffineTransform& m, const float colour[4]) {
    if (points.size() < 3) return;
    auto vertex = [&](const Vec2& p) {
        const Vec2 d = applyAffine(p, m);
        return Vertex{d.x, d.y, 0.5f, 0.5f};
    };
    const Vertex first = vertex(points[0]);
    Vertex previous = vertex(points[1]);
    for (size_t i = 2; i < points.size(); ++i) {
        const Vertex next = vertex(points[i]);
        addTriangle(first, previous, next, colour);
        previous = next;
    }
}

void GlesRenderer::clear(const Color4B& color) {
    flush();
    activate();
    if (!_framebuffer) return;
    // Clearing ignores the clip, as the CPU renderer's does.
    glDisable(GL_SCISSOR_TEST);
    // Premultiplied like the rest of the target: red 255 at alpha 51 clears to 0.2, 0, 0, 0.2.
    const float a = color.a / 255.0f;
    glClearColor(color.r / 255.0f * a, color.g / 255.0f * a, color.b / 255.0f * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    _device.count(3);
    applyClipState();
}

void GlesRenderer::fillRect(const AffineTransform& transform, const Rect& rect, const Color4F& color) {
    if (color.a <= 0 || rect.size.width == 0 || rect.size.height == 0) return;
    AffineTransform m;
    if (!toDevice(transform, &m)) return;
    float colour[4];
    premultiplied(color, colour);
    useTexture(nullptr);
    const float x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    Vertex c[4];
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 d = applyAffine(corners[i], m);
        c[i] = {d.x, d.y, 0.5f, 0.5f};
    }
    addQuadCorners(c, colour);
}

void GlesRenderer::drawTexture(const AffineTransform& transform, const TextureQuad& q, float opacity,
                               const Color3B& tint) {
    if (!q.texture || q.texture->getPixelsWide() == 0 || opacity <= 0) return;
    if (q.quad.size.width <= 0 || q.quad.size.height <= 0 || q.source.size.width <= 0 || q.source.size.height <= 0) {
        return;
    }
    AffineTransform m;
    if (!toDevice(transform, &m)) return;
    const TexelMatrix t = nodeToTexel(q);
    const float tw = float(q.texture->getPixelsWide()), th = float(q.texture->getPixelsHigh());
    const float x0 = q.quad.origin.x, y0 = q.quad.origin.y;
    const float x1 = x0 + q.quad.size.width, y1 = y0 + q.quad.size.height;
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Vertex c[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 d = applyAffine(corners[i], m);
        // Texel positions are worked out in double and divided by the texture's size at the end:
        // texel 32 of 128 gives 0.25.
        const double px = corners[i].x, py = corners[i].y;
        const double tx = t.xx * px + t.xy * py + t.x0, ty = t.yx * px + t.yy * py + t.y0;
        c[i] = {d.x, d.y, float(tx / tw), float(ty / th)};
    }
    const float a = std::min(opacity, 1.0f);
    const float colour[4] = {tint.r / 255.0f * a, tint.g / 255.0f * a, tint.b / 255.0f * a, a};
    useTexture(q.texture);
    addQuadCorners(c, colour);
}

void GlesRenderer::drawPolygon(const AffineTransform& transform, const Vec2* points, size_t count, const Color4F& fill,
                               float borderWidth, const Color4F& borderColor) {
    if (!points || count < 2) return;
    AffineTransform m;
    if (!toDevice(transform, &m)) return;
    useTexture(nullptr);
    float colour[4];
    // Filled as a fan: the shapes drawn are convex (rectangles, quads).
    if (fill.a > 0 && count >= 3) {
        premultiplied(fill, colour);
        addFan(std::vector<Vec2>(points, points + count), m, colour);
    }
    if (borderWidth <= 0 || borderColor.a <= 0) return;
    // The border as a ring of mitred corners, half inside and half outside each edge.
    premultiplied(borderColor, colour);
    std::vector<Vec2> outer(count), inner(count);
    const float half = borderWidth / 2;
    for (size_t i = 0; i < count; ++i) {
        const Vec2& p = points[i];
        const Vec2 in = unit(Vec2(p.x - points[(i + count - 1) % count].x, p.y - points[(i + count - 1) % count].y));
        const Vec2 out = unit(Vec2(points[(i + 1) % count].x - p.x, points[(i + 1) % count].y - p.y));
        const Vec2 n1(-in.y, in.x), n2(-out.y, out.x);
        // The corner moves along the mean of the two edge normals, by half / cosine so that both
        // edges keep their width. On a square corner with half = 1 the cosine is 0.707 and the
        // length 1.414. At 0.1 or less, a very sharp turn, plain half stops the spike from growing
        // without end.
        Vec2 miter = unit(Vec2(n1.x + n2.x, n1.y + n2.y));
        const float cosine = miter.x * n1.x + miter.y * n1.y;
        const float length = cosine > 0.1f ? half / cosine : half;
        outer[i] = Vec2(p.x + miter.x * length, p.y + miter.y * length);
        inner[i] = Vec2(p.x - miter.x * length, p.y - miter.y * length);
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t j = (i + 1) % count;
        // Neighbouring pieces share their mitre edge, so a translucent border is not blended twice
        // at a convex corner.
        addFan({outer[i], outer[j], inner[j], inner[i]}, m, colour);
    }
}

void GlesRenderer::drawSegment(const AffineTransform& transform, const Vec2& from, const Vec2& to, float width,
                               const Color4F& color) {
    if (width <= 0 || color.a <= 0) return;
    AffineTransform m;
    if (!toDevice(transform, &m)) return;
    useTexture(nullptr);
    float colour[4];
    premultiplied(color, colour);
    const Vec2 d = unit(Vec2(to.x - from.x, to.y - from.y));
    const float r = width / 2;
    // With from (0,0), to (10,0) and width 4, the first arc runs (10,-2), (12,0), (10,2) and the
    // second (0,2), (-2,0), (0,-2): one convex outline, so a translucent line is blended once.
    // Equal end points give angle 0, and the two halves form a dot.
    const float angle = std::atan2(d.y, d.x);
    const float ppp = pixelsPerPoint(m);
    // The body and a half disc at each end (round caps).
    std::vector<Vec2> outline = arc(to, r, angle - float(M_PI) / 2, float(M_PI), ppp);
    const std::vector<Vec2> back = arc(from, r, angle + float(M_PI) / 2, float(M_PI), ppp);
    outline.insert(outline.end(), back.begin(), back.end());
    addFan(outline, m, colour);
}

void GlesRenderer::drawDot(const AffineTransform& transform, const Vec2& centre, float radius, const Color4F& color) {
    if (radius <= 0 || color.a <= 0) return;
    AffineTransform m;
    if (!toDevice(transform, &m)) return;
    useTexture(nullptr);
    float colour[4];
    premultiplied(color, colour);
    // The arc's last point repeats its first, which only adds a triangle without area.
    addFan(arc(centre, radius, 0, float(2 * M_PI), pixelsPerPoint(m)), m, colour);
}

// Callers flush first, as triangles still waiting would be drawn with colour writes off. Drawing
// passes only where the stencil equals the current depth: at depth 1 a push raises 1 to 2 inside
// the quad and leaves pixels outside the outer clip alone, and the pop at depth 2 lowers them back
// to 1.
void GlesRenderer::drawStencilQuad(const Vertex* corners, bool increment) {
    // Comes first, since activate sets the stencil test for normal drawing; the flush below then
    // finds this renderer active and leaves the set-up alone.
    activate();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, _stencilDepth, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, increment ? GL_INCR : GL_DECR);
    _device.count(4);
    const float white[4] = {1, 1, 1, 1};
    useTexture(nullptr);
    addQuadCorners(corners, white);
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    _device.count();
}

void GlesRenderer::pushClipRect(const AffineTransform& transform, const Rect& rect) {
    flush();
    Clip clip;
    std::copy(_scissor, _scissor + 4, clip.box);
    AffineTransform m;
    if (!toDevice(transform, &m) || rect.size.width <= 0 || rect.size.height <= 0) {
        // A clip squashed to nothing shows nothing of what it holds.
        _scissor[2] = _scissor[0], _scissor[3] = _scissor[1];
    } else if (std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f) {
        // Axis-aligned: pixels whose centres lie inside, as the scissor box.
        const Rect r = applyAffine(rect, m);
        // Rounding an edge picks pixels by centre: 2.4 to 5.6 becomes 2 to 6, the pixels with
        // centres 2.5 to 5.5.
        const int box[4] = {int(std::lround(r.origin.x)), int(std::lround(r.origin.y)),
                            int(std::lround(r.origin.x + r.size.width)), int(std::lround(r.origin.y + r.size.height))};
        _scissor[0] = std::max(_scissor[0], box[0]), _scissor[1] = std::max(_scissor[1], box[1]);
        // The outer max keeps the box from turning inside out: 0..10 cut with 20..30 gives 20..20,
        // which is empty.
        _scissor[2] = std::max(_scissor[0], std::min(_scissor[2], box[2]));
        _scissor[3] = std::max(_scissor[1], std::min(_scissor[3], box[3]));
    } else {
        clip.stencil = true;
        const float x0 = rect.origin.x, y0 = rect.origin.y;
        const float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
        const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 d = applyAffine(corners[i], m);
            clip.corners[i] = {d.x, d.y, 0.5f, 0.5f};
        }
        drawStencilQuad(clip.corners, true);
        ++_stencilDepth;
    }
    _clips.push_back(clip);
    // While another renderer is active its GL state stays untouched; activate applies this clip
    // later.
    if (_device.activeTarget() == this) applyClipState();
}

void GlesRenderer::popClip() {
    if (_clips.empty()) return;
    flush();
    const Clip clip = _clips.back();
    _clips.pop_back();
    if (clip.stencil) {
        drawStencilQuad(clip.corners, false);
        --_stencilDepth;
    }
    std::copy(clip.box, clip.box + 4, _scissor);
    if (_device.activeTarget() == this) applyClipState();
}

// glReadPixels waits until GL has finished the draws so far, so this runs once, from the
// destructor.
void GlesRenderer::readBack() {
    if (!_framebuffer) return;
    activate();
    std::vector<uint8_t> bytes(size_t(_w) * size_t(_h) * 4);
    glReadPixels(0, 0, _w, _h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    _device.count();
    Image* target = _frame ? _frame : _texture->editImage();
    for (int y = 0; y < _h; ++y) {
        // Frames hold GL's top row first; render textures GL's row 0.
        const uint8_t* src = bytes.data() + size_t(_flipped ? _h - 1 - y : y) * size_t(_w) * 4;
        uint32_t* dst = target->data() + size_t(y) * size_t(_w);
        for (int x = 0; x < _w; ++x, src += 4)
            dst[x] = uint32_t(src[3]) << 24 | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
    }
    // Comes after editImage, so that the copy takes on the version of the pixels just written and
    // the next bind does not upload them again.
    if (_texture) _device.markInSync(*_texture);
}

}  // namespace engine
