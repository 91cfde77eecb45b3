#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/Bone.h"
#include "engine/armature/ExportData.h"
#include "engine/node/Node.h"

namespace engine {

// A skeletal armature instance: a node that owns bones built from registered export data and
// draws their displays in bone z-order, interleaved with its child nodes by z (a bone before a
// child of the same z). It updates itself every frame while running. Its node-space origin is
// the export's registration point; the content size is the box of its displays in the pose it
// was created in.
class Armature : public Node {
public:
    // Autoreleased; null (with a log line) when no export registered an armature of that name.
    static Armature* create(const std::string& name);

    const std::string& getName() const { return _armatureName; }
    const ArmatureData* getArmatureData() const { return _data; }
    const AnimationData* getAnimationData() const { return _animationData; }

    // May be null.
    Bone* getBone(const std::string& name) const;
    // Creation order (the export's order).
    const std::vector<Bone*>& getBones() const { return _bones; }
    // Adds a loose bone under `parentName` ("" = a root bone). Ignored (with a log line) for a
    // null bone or a name already taken.
    void addBone(Bone* bone, const std::string& parentName);
    void removeBone(Bone* bone, bool recursion);

    ArmatureAnimation* getAnimation() { return &_animation; }

    // The bone of another armature this one hangs under as a nested display; null normally.
    Bone* getParentBone() const { return _parentBone; }
    void setParentBone(Bone* bone) { _parentBone = bone; }

    // Recomputes every bone's world values (parents first; a root bone whose parent belongs to
    // another armature composes with that bone's current world values).
    void updateWorldTransforms();
    // The same for one bone of this armature, whose parent's world values are current.
    void updateWorldTransform(Bone* bone);
    // Box of the shown displays in armature space.
    Rect getDisplayBox() const;
    // Box of the shown displays in the parent's space.
    Rect getBoundingBox() const override;

    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override;

protected:
    Armature();
    ~Armature() override;
    // Its bones are posed anew every frame: never culled (nor the nodes that hold it).
    DrawnBounds getOwnDrawnBounds() const override { return DrawnBounds::anywhere(); }
    bool initWithName(const std::string& name);

private:
    void buildBones();
    void buildDisplays(Bone* bone);
    Node* createDisplay(const DisplayData& display, const Bone* bone);
    void drawBone(Bone* bone, Renderer& renderer, const AffineTransform& world);

    std::string _armatureName;
    std::shared_ptr<const ExportData> _source;  // keeps the shared data alive
    const ArmatureData* _data = nullptr;
    const AnimationData* _animationData = nullptr;
    std::vector<Bone*> _bones;  // retained, parents before children
    std::map<std::string, Bone*> _boneByName;
    Bone* _parentBone = nullptr;
    ArmatureAnimation _animation;
};

}  // namespace engine
