/*
 * Puts an endlessly turning picture in the middle of a window-sized pop-up, on top of the dimming
 * and touch blocking set up by BasePopLayer::init(). It stays until removeIndicator() or its owner
 * takes it off its parent.
 */
#include "src/popup/Indicator.h"

#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/app/Director.h"
#include "engine/node/Sprite.h"

const char* const Indicator::PICTURE = "icon/rotate.png";

Indicator* Indicator::create() {
    auto* indicator = new Indicator();
    return engine::created(indicator, indicator->init());
}

bool Indicator::init() {
    if (!BasePopLayer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Honouring the centred anchor means an owner positions the indicator by its middle.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setContentSize(visible);
    // A missing picture shows nothing; the indicator still blocks touches.
    if (engine::Sprite* spinner = engine::Sprite::create(PICTURE)) {
        spinner->setPosition(visible.width / 2, visible.height / 2);
        addChild(spinner);
        // RotateBy is relative, so each full turn ends at the angle where the next begins and the
        // repeat shows no jump.
        spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTurnSeconds, 360)));
    }
    setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Indicator::removeIndicator() { deleteLayer(); }
