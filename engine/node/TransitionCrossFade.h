#pragma once

#include "engine/base/RefPtr.h"
#include "engine/node/TransitionScene.h"

namespace engine {

class RenderTexture;

// Fades the running scene out while the new one fades in over the duration: each frame the new
// scene is drawn, and over it a picture of the old one (both go on animating) at the opacity
// still left to it, from opaque to clear. Unlike TransitionFade no colour shows in between.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    std::string getDescription() const override;
    // How far the change has come, 0 to 1.
    float getProgress() const;

protected:
    TransitionCrossFade() = default;
    ~TransitionCrossFade() override;
    void startTransition() override;

private:
    // The old scene drawn off screen, the size of the design area; made when the change starts.
    RefPtr<RenderTexture> _outPicture;
    float _elapsed = 0;
};

}  // namespace engine
