/*
 * Fills the layer's content box with one colour. The creation overloads funnel into initWithColor,
 * which splits the colour into node colour and opacity; draw reads back the displayed values, so
 * later node changes show without any colour stored here.
 */
#include "engine/node/LayerColor.h"

#include <cstdio>

#include "engine/node/SceneHost.h"
#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
    // The visible size is read once, at creation, and passed on as a fixed size.
    const Size s = sceneHost().getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    return created(l, l->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

DrawnBounds LayerColor::getOwnDrawnBounds() const { return DrawnBounds::of(Rect(Vec2::ZERO, getContentSize())); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
    const Color3B& c = getDisplayedColor();
    // Bytes become fractions, so 51 turns into 0.2; alpha comes from the displayed opacity alone.
    const Color4F fill(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f);
    renderer.fillRect(transform, Rect(Vec2::ZERO, getContentSize()), fill);
}

std::string LayerColor::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<LayerColor | tag = %d>", getTag());
    return buf;
}

}  // namespace engine
