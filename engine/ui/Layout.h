#pragma once

#include <optional>

#include "engine/ui/Widget.h"

namespace engine {

// A panel: a widget of a given content size that may fill itself with a background colour and
// clip what its children draw (and where they can be touched) to its rectangle. Anchor (0, 0).
class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const { return _clipping; }
    // Drawn under the children; the panel's opacity multiplies its alpha.
    void setBackgroundColor(const Color4B& color);
    void removeBackgroundColor();
    const std::optional<Color4B>& getBackgroundColor() const { return _backgroundColor; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    std::string getDescription() const override;

protected:
    Layout() = default;
    // The content box under a background colour; nothing without one.
    DrawnBounds getOwnDrawnBounds() const override;
    // A clipping panel shows nothing of its children beyond its rectangle.
    DrawnBounds computeDrawnBounds() override;

private:
    bool _clipping = false;
    std::optional<Color4B> _backgroundColor;
};

}  // namespace engine
