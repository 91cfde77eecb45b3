#pragma once

#include <string>

#include "engine/armature/TransformData.h"
#include "engine/node/Sprite.h"

namespace engine {

class Bone;

// The picture of an image display: a sprite of an atlas frame, placed by its bone. While it
// belongs to a bone, its node-to-parent transform is bone world · skin placement · (−anchor),
// in the armature's space, and its own position, scale and rotation are not used. The anchor
// comes from the export's texture entry (the middle when there is none).
class Skin : public Sprite {
public:
    // Autoreleased; createWithSpriteFrameName answers null when the frame is not cached.
    static Skin* create();
    // Remembers `name` as the display name (so a bone can find the picture's texture entry).
    static Skin* createWithSpriteFrameName(const std::string& name);
    static Skin* createWithSpriteFrame(SpriteFrame* frame);

    // The atlas frame name it was made from; empty when made from a frame object.
    const std::string& getDisplayName() const { return _displayName; }

    void setSkinData(const TransformData& skin);
    const TransformData& getSkinData() const { return _skin; }
    // The bone placing this skin; null while loose. Set by the bone (not retained).
    void setBone(Bone* bone) { _bone = bone; }
    Bone* getBone() const { return _bone; }

    AffineTransform getNodeToParentTransform() const override;
    std::string getDescription() const override;

protected:
    Skin() = default;

private:
    TransformData _skin;
    Bone* _bone = nullptr;
    std::string _displayName;
};

}  // namespace engine
