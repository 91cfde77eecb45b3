/*
 * Draws a panel's background and, when clipping is on, confines its children to the content box.
 * The fill, the clip set up in visit and the drawn bounds share that box, (0, 0) to the content
 * size in the panel's own space, so they agree. Setters that affect the bounds mark them dirty.
 */
#include "engine/ui/Layout.h"

#include "engine/node/DrawCulling.h"
#include "engine/render/Renderer.h"

namespace engine {

Layout* Layout::create() {
    auto* layout = new Layout();
    return created(layout, layout->init());
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clipping) return;
    _clipping = enabled;
    markDrawnBoundsDirty();
}

void Layout::setBackgroundColor(const Color4B& color) {
    // The bounds depend on whether there is a colour, not on which one, so swapping colours leaves
    // them valid.
    if (!_backgroundColor) markDrawnBoundsDirty();
    _backgroundColor = color;
}

void Layout::removeBackgroundColor() {
    if (_backgroundColor) markDrawnBoundsDirty();
    _backgroundColor.reset();
}

DrawnBounds Layout::getOwnDrawnBounds() const {
    return _backgroundColor ? DrawnBounds::of(Rect(Vec2::ZERO, getContentSize())) : DrawnBounds::nothing();
}

DrawnBounds Layout::computeDrawnBounds() {
    const DrawnBounds bounds = Widget::computeDrawnBounds();
    return _clipping ? bounds.clippedTo(Rect(Vec2::ZERO, getContentSize())) : bounds;
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!_clipping || !isVisible()) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    const Size& s = getContentSize();
    // Serves the clip alone; Widget::visit still takes parentTransform, as in the unclipped case.
    const AffineTransform transform = affineConcat(getNodeToParentTransform(), parentTransform);
    const Rect box(0, 0, s.width, s.height);
    renderer.pushClipRect(transform, box);
    {
        // What the clip hides is not visited either.
        const DrawCulling::Clip clip(renderer, transform, box);
        Widget::visit(renderer, parentTransform);
    }
    // The inner scope has already ended the culling clip, so the two clips are undone in reverse
    // order.
    renderer.popClip();
}

void Layout::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_backgroundColor) return;
    const Size& s = getContentSize();
    Color4F color(*_backgroundColor);
    // An opacity of 51 scales the alpha by 51 / 255 = 0.2.
    color.a *= getDisplayedOpacity() / 255.0f;
    renderer.fillRect(transform, Rect(0, 0, s.width, s.height), color);
}

std::string Layout::getDescription() const { return "<Layout | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
