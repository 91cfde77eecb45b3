#include "engine/ui/Layout.h"

#include <cairo.h>

#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Restricts drawing to a node's content rectangle for the lifetime of the scope. The renderer
// maps points (y up) to pixels (y down); the clip is set in the same space its draw calls use.
class ClipScope {
public:
    ClipScope(Renderer& renderer, const AffineTransform& t, const Size& size)
        : _cr(static_cast<cairo_t*>(renderer.nativeContext())) {
        cairo_save(_cr);
        cairo_matrix_t base;
        cairo_matrix_init(&base, renderer.scaleX(), 0, 0, -renderer.scaleY(), 0,
                          double(renderer.targetHeightPoints()) * renderer.scaleY());
        cairo_matrix_t node;
        cairo_matrix_init(&node, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_matrix_t m;
        cairo_matrix_multiply(&m, &node, &base);
        cairo_set_matrix(_cr, &m);
        cairo_new_path(_cr);
        cairo_rectangle(_cr, 0, 0, size.width, size.height);
        cairo_clip(_cr);
    }
    ~ClipScope() { cairo_restore(_cr); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    cairo_t* _cr;
};

}  // namespace

Layout* Layout::create() {
    auto* layout = new Layout();
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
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
    ClipScope clip(renderer, affineConcat(getNodeToParentTransform(), parentTransform), getContentSize());
    Widget::visit(renderer, parentTransform);
}

void Layout::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_backgroundColor) return;
    const Size& s = getContentSize();
    Color4F color(*_backgroundColor);
    color.a *= getDisplayedOpacity() / 255.0f;
    renderer.fillRect(transform, Rect(0, 0, s.width, s.height), color);
}

std::string Layout::getDescription() const { return "<Layout | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
