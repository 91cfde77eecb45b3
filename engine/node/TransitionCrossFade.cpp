/*
 * Draws the new scene, then the old one flattened into a picture whose opacity falls as time
 * passes. startTransition makes the picture and starts a scheduled clock; visit reads that clock
 * through getProgress in each frame.
 */
#include "engine/node/TransitionCrossFade.h"

#include <algorithm>
#include <cmath>

#include "engine/node/RenderTexture.h"
#include "engine/node/SceneHost.h"
#include "engine/node/Sprite.h"

namespace engine {

namespace {

const char* const kClockKey = "crossFadeClock";

}  // namespace

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    auto* transition = new TransitionCrossFade();
    return created(transition, transition->initWithDuration(duration, scene));
}

// Defined here because releasing _outPicture needs the full RenderTexture type, which the header
// just declares.
TransitionCrossFade::~TransitionCrossFade() = default;

void TransitionCrossFade::startTransition() {
    const Size area = sceneHost().getVisibleSize();
    // Rounded up so that a fractional area is covered: 320.5 gives 321. For an area without size,
    // create answers null and visit shows the new scene alone.
    const int width = static_cast<int>(std::ceil(area.width));
    const int height = static_cast<int>(std::ceil(area.height));
    _outPicture.reset(RenderTexture::create(width, height));
    _elapsed = 0;
    schedule([this](float dt) { _elapsed += dt; }, kClockKey);
    TransitionScene::startTransition();
}

float TransitionCrossFade::getProgress() const {
    // Without a duration the change counts as complete, which also avoids a division by zero.
    if (_duration <= 0) return 1;
    return std::clamp(_elapsed / _duration, 0.0f, 1.0f);
}

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!_visible) return;
    _inScene->visit(renderer, parentTransform);
    const float left = 1 - getProgress();
    if (_outPicture && left > 0 && _outScene->isVisible()) {
        // The old scene as one picture, so that it fades as a whole: its own overlapping parts
        // do not show through each other.
        _outPicture->beginWithClear(0, 0, 0, 0);
        _outPicture->visitNode(_outScene.get());
        _outPicture->end();
        // At 0.5 of 2 seconds, left is 0.75 and the opacity is 191.
        _outPicture->getSprite()->setOpacity(static_cast<uint8_t>(std::lround(255 * left)));
        _outPicture->visit(renderer, parentTransform);
    }
    // Passes over TransitionScene::visit, since both scenes are already drawn.
    Scene::visit(renderer, parentTransform);
}

std::string TransitionCrossFade::getDescription() const {
    return "<TransitionCrossFade | tag = " + std::to_string(_tag) + ">";
}

}  // namespace engine
