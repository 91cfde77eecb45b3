/*
 * Lays a rectangle of one colour over both scenes, with this scene's own opacity as its alpha. An
 * action sequence raises the opacity, swaps the scenes' visibility and lowers it again, then calls
 * the base class's finish().
 */
#include "engine/node/TransitionFade.h"

#include "engine/action/CallFunc.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/Sequence.h"
#include "engine/render/Renderer.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    transition->_fadeColor = color;
    return created(transition, transition->initWithDuration(duration, scene));
}

void TransitionFade::startTransition() {
    // This scene's own opacity is the cover's: up to opaque, swap the scenes, back to clear.
    _inScene->setVisible(false);
    setOpacity(0);
    auto swap = CallFunc::create([this] {
        _outScene->setVisible(false);
        _inScene->setVisible(true);
    });
    // Each fade takes half the duration: with 1 second the swap falls at 0.5, when the cover is
    // opaque and hides the change. finish() comes last because it asks the host to replace this
    // scene.
    runAction(Sequence::create(FadeIn::create(_duration / 2), swap, FadeOut::create(_duration / 2),
                               CallFunc::create([this] { finish(); })));
}

void TransitionFade::draw(Renderer& renderer, const AffineTransform& transform) {
    Color4F cover(_fadeColor, getDisplayedOpacity() / 255.0f);
    renderer.fillRect(transform, Rect(Vec2::ZERO, getContentSize()), cover);
}

std::string TransitionFade::getDescription() const { return "<TransitionFade | tag = " + std::to_string(_tag) + ">"; }

}  // namespace engine
