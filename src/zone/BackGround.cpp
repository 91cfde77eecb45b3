#include "src/zone/BackGround.h"

#include "engine/app/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"

namespace {
const char* const kLayerName = "BackgroundLayer";
}

bool BackGround::createBackground(const std::string& path, engine::Node* hostNode, int zOrder) {
    clearBackground();
    if (!hostNode) return false;
    host = hostNode;
    if (engine::Layer* old = layer.get()) old->removeFromParent();
    engine::Layer* fresh = engine::Layer::create();
    hostNode->addChild(fresh, zOrder, kLayerName);
    layer = fresh;
    engine::Sprite* picture = engine::Sprite::create(path);
    if (!picture) {
        // The layer stays, empty, so that a later picture has its place.
        sprite.reset();
        return true;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    picture->setPosition(visible.width / 2, visible.height / 2);
    fresh->addChild(picture);
    sprite = picture;
    return true;
}

void BackGround::changeBackground(engine::Sprite* target, const std::string& path) {
    if (!target || path.empty()) return;
    target->setTexture(path);
}

void BackGround::setBackgroundVisble(bool visible) {
    if (engine::Layer* l = layer.get()) l->setVisible(visible);
}

void BackGround::clearBackground() {
    if (engine::Layer* l = layer.get()) l->removeAllChildren();
}
