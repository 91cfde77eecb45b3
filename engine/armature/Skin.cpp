/*
 * Makes sprites from atlas frames and places them through a bone. The transform is worked out anew
 * on each call, so nothing here needs updating after the bone moves.
 */
#include "engine/armature/Skin.h"

#include "engine/armature/Bone.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

Skin* Skin::create() {
    Skin* skin = new Skin();
    return created(skin, skin->init());
}

Skin* Skin::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Skin* skin = create();
    if (skin) skin->setSpriteFrame(frame);
    return skin;
}

Skin* Skin::createWithSpriteFrameName(const std::string& name) {
    Skin* skin = createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    if (skin) skin->_displayName = name;
    return skin;
}

void Skin::setSkinData(const TransformData& skin) { _skin = skin; }

AffineTransform Skin::getNodeToParentTransform() const {
    if (!_bone) return Sprite::getNodeToParentTransform();
    // The anchor shift comes first: with anchor (10, 5), the picture's point (10, 5) goes to (0,
    // 0), then to (_skin.x, _skin.y) in the bone's space, then into the armature.
    const Vec2 anchor = getAnchorPointInPoints();
    const AffineTransform toAnchor = makeAffine(1, 0, 0, 1, -anchor.x, -anchor.y);
    const AffineTransform placed = affineConcat(transformMatrix(_skin), _bone->getNodeToArmatureTransform());
    return affineConcat(toAnchor, placed);
}

std::string Skin::getDescription() const { return "<Skin | tag = " + std::to_string(_tag) + ">"; }

}  // namespace engine
