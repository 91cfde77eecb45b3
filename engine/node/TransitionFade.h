#pragma once

#include "engine/node/TransitionScene.h"

namespace engine {

// Fades the running scene out to a colour over the first half of the duration, then the new
// scene in from that colour over the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    std::string getDescription() const override;

protected:
    TransitionFade() = default;
    void startTransition() override;

private:
    Color3B _fadeColor = Color3B::BLACK;
};

}  // namespace engine
