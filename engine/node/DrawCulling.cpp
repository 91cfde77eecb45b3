#include "engine/node/DrawCulling.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Pixels are covered by anti-aliased edges up to a pixel beyond a shape; a point of room on
// every side also absorbs rounding in the transforms.
constexpr float kMargin = 1.0f;

bool s_enabled = true;

struct Seen {
    const Renderer* renderer = nullptr;
    DrawnBounds area = DrawnBounds::anywhere();
    size_t skipped = 0;
};

thread_local Seen t_seen;

}  // namespace

void DrawCulling::setEnabled(bool enabled) { s_enabled = enabled; }

bool DrawCulling::isEnabled() { return s_enabled; }

size_t DrawCulling::skippedCount() { return t_seen.skipped; }

DrawnBounds DrawCulling::frameOf(Renderer& renderer) {
    const int width = renderer.targetWidthPixels(), height = renderer.targetHeightPixels();
    const float sx = renderer.scaleX(), sy = renderer.scaleY();
    if (width <= 0 || height <= 0 || sx == 0 || sy == 0) return DrawnBounds::anywhere();
    // Inverse of the renderer's base: pixel (px, py) is design point (px / sx, height - py / sy).
    const float h = renderer.targetHeightPoints();
    const float x0 = 0, x1 = float(width) / sx;
    const float y0 = h, y1 = h - float(height) / sy;
    return DrawnBounds::of(Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)));
}

DrawCulling::Frame::Frame(Renderer& renderer) {
    if (t_seen.renderer == &renderer) return;
    _opened = true;
    _savedRenderer = t_seen.renderer;
    _savedSeen = t_seen.area;
    t_seen.renderer = &renderer;
    t_seen.area = frameOf(renderer);
}

DrawCulling::Frame::~Frame() {
    if (!_opened) return;
    t_seen.renderer = _savedRenderer;
    t_seen.area = _savedSeen;
}

DrawCulling::Clip::Clip(Renderer& renderer, const AffineTransform& transform, const Rect& rect)
    : _frame(renderer), _savedSeen(t_seen.area) {
    // The clip's bounding box: for a turned clip a little more than it lets through.
    t_seen.area = t_seen.area.clippedTo(applyAffine(rect, transform));
}

DrawCulling::Clip::~Clip() { t_seen.area = _savedSeen; }

bool DrawCulling::skips(const DrawnBounds& bounds, const AffineTransform& transform) {
    if (!s_enabled || bounds.isAnywhere()) return false;
    if (!bounds.isNothing() && bounds.transformedBy(transform).grownBy(kMargin).meets(t_seen.area)) return false;
    ++t_seen.skipped;
    return true;
}

}  // namespace engine
