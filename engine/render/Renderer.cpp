/*
 * Keeps a per-thread stack of renderers, so ending a nested one uncovers the outer, and builds the
 * points-to-pixels transform.
 */
#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

namespace {
thread_local std::vector<Renderer*> t_current;
}  // namespace

Renderer* Renderer::current() { return t_current.empty() ? nullptr : t_current.back(); }
void Renderer::pushCurrent(Renderer* renderer) { t_current.push_back(renderer); }
void Renderer::popCurrent() {
    if (!t_current.empty()) t_current.pop_back();
}

AffineTransform Renderer::baseTransform() const {
    // With scaleY 2 and height 100, y 0 maps to 200 and y 100 to 0.
    return makeAffine(_scaleX, 0, 0, -_scaleY, 0, _heightPoints * _scaleY);
}

}  // namespace engine
