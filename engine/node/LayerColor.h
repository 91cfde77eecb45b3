#pragma once

#include "engine/node/Layer.h"

namespace engine {

// A layer filled with one colour. Without a size it covers the visible area. The colour's
// alpha is the layer's opacity (setOpacity changes it; cascading multiplies it).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
    void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    std::string getDescription() const override;

protected:
    LayerColor() = default;
    DrawnBounds getOwnDrawnBounds() const override;
};

}  // namespace engine
