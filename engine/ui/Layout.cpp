/*
 * Draws an optional background rectangle for a panel and, when clipping is on, wraps the visit of
 * the whole subtree in a clip rectangle of the content size.
 */
#include "engine/ui/Layout.h"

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

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!_clipping || !isVisible()) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    const Size& s = getContentSize();
    // The rectangle is in the panel's own coordinates, hence the combined transform; each push
    // needs the popClip below.
    renderer.pushClipRect(affineConcat(getNodeToParentTransform(), parentTransform), Rect(0, 0, s.width, s.height));
    Widget::visit(renderer, parentTransform);
    renderer.popClip();
}

void Layout::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_backgroundColor) return;
    const Size& s = getContentSize();
    Color4F color(*_backgroundColor);
    // Opacity scales the colour's alpha: a displayed opacity of 51 leaves a fifth of it.
    color.a *= getDisplayedOpacity() / 255.0f;
    renderer.fillRect(transform, Rect(0, 0, s.width, s.height), color);
}

std::string Layout::getDescription() const { return "<Layout | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
