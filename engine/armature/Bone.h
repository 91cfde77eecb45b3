#pragma once

#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/armature/MovementData.h"
#include "engine/base/Ref.h"

namespace engine {

class Armature;
class Node;

// One bone of an armature instance: its rest pose (from the shared data), the pose the playing
// movement gives it, its world values inside its armature, a parent bone (possibly in another
// armature: an armature hung on a bone follows it) and a list of displays with a current index.
// Bones are made and owned by their armature; they are not nodes of the scene tree.
class Bone : public Ref {
public:
    // A bone not built from data (rest pose identity, no displays). Autoreleased.
    static Bone* create(const std::string& name);

    const std::string& getName() const { return _name; }
    // The owning armature; null for a loose bone or after the armature has gone.
    Armature* getArmature() const { return _armature; }
    // The bone's record in the shared data; null for a bone made with create().
    const BoneData* getBoneData() const { return _data; }

    // ---- hierarchy --------------------------------------------------------------------------
    // Null for a root bone.
    Bone* getParentBone() const { return _parent; }
    const std::vector<Bone*>& getChildrenBone() const { return _children; }
    // Makes `child` a child of this bone; refuses (with a log line naming both) null, itself, a
    // bone that already has a parent and an ancestor of this bone.
    void addChildBone(Bone* child);
    // Detaches `child`; with recursion its descendants are also detached from their parents.
    void removeChildBone(Bone* child, bool recursion);
    void removeFromParent(bool recursion);

    // ---- draw order -------------------------------------------------------------------------
    // Rest z plus the current key's z, unless set here (then the key part still adds).
    int getLocalZOrder() const { return _baseZ + _frameZ; }
    void setLocalZOrder(int z) { _baseZ = z; }

    // ---- displays ---------------------------------------------------------------------------
    // Installs `display` at `index`, replacing what was there (an index past the end appends).
    // A Skin takes the placement of the display it replaces. Installing also ends a forced
    // choice, so the bone shows what its current key asks for again. Null is ignored.
    void addDisplay(Node* display, int index);
    void removeDisplay(int index);
    // Shows display `index` (−1 or out of range: nothing). With force, key frames stop changing
    // the choice until a display is installed or this is called again without force.
    void changeDisplayWithIndex(int index, bool force);
    int getDisplayIndex() const { return _displayIndex; }
    int getDisplayCount() const { return int(_displays.size()); }
    // May be null (empty slot or out of range).
    Node* getDisplay(int index) const;
    // The display being shown; null when none.
    Node* getDisplayRenderNode() const { return getDisplay(_displayIndex); }
    // The shown display when it is an armature; null otherwise.
    Armature* getChildArmature() const;

    // ---- pose -------------------------------------------------------------------------------
    const TransformData& getRestTransform() const { return _rest; }
    // Current key-frame delta (what the movement gives, before the rest pose is added).
    const TransformData& getFrameDelta() const { return _frameDelta; }
    // Local values (rest + delta) and world values inside the armature (valid after an update).
    const TransformData& getLocalInfo() const { return _local; }
    const TransformData& getWorldInfo() const { return _world; }
    // Bone space to armature space (the world values as a matrix).
    AffineTransform getNodeToArmatureTransform() const { return worldMatrix(); }
    // The same, worked out once after the world values change: the children's updates and the
    // drawing share it.
    const AffineTransform& worldMatrix() const;
    // Bone space to scene space through the armature node (identity part when loose).
    AffineTransform getNodeToWorldTransform() const;
    // Colour multiplier of the current key (255s when no key carried colour).
    const FrameColor& getFrameColor() const { return _color; }

    // ---- used by the armature and its animation ----------------------------------------------
    void setFramePose(const TransformData& delta) { _frameDelta = delta; }
    void setFrameZ(int z) { _frameZ = z; }
    void setFrameColor(const FrameColor& color) { _color = color; }
    // A key asks for `index`; ignored while a choice is forced.
    void applyKeyDisplayIndex(int index);
    int getKeyDisplayIndex() const { return _keyDisplayIndex; }
    // Recomputes local and world values from the parent's world values.
    void updateWorldTransform();
    // Skin placement of the data display at `index` (identity when none).
    TransformData dataSkinAt(int index) const;

protected:
    Bone();
    ~Bone() override;
    friend class Armature;
    void initWithData(const BoneData* data, Armature* armature);
    void detachAll();

private:
    struct Slot {
        const DisplayData* data = nullptr;  // the export's display for this index; may be null
        Node* node = nullptr;               // retained; may be null (image not found)
    };
    void setShownIndex(int index);
    void setWorld(const TransformData& world) {
        _world = world;
        _worldMatrixValid = false;
    }
    // Notes whether any display is an armature, after the displays changed.
    void noteDisplaysChanged();
    bool isAncestorOrSelf(const Bone* bone) const;

    // What every frame reads and writes comes first, together, so a bone's update touches few
    // cache lines.
    Bone* _parent = nullptr;
    TransformData _rest, _frameDelta, _local, _world;
    mutable AffineTransform _worldMatrix;
    mutable bool _worldMatrixValid = false;
    int _displayIndex = -1;
    int _keyDisplayIndex = 0;
    int _baseZ = 0, _frameZ = 0;
    bool _forcedDisplay = false;
    bool _hasNestedArmature = false;  // some display is an armature (updated with the displays)
    FrameColor _color;
    std::vector<Slot> _displays;
    std::string _name;
    const BoneData* _data = nullptr;
    Armature* _armature = nullptr;
    std::vector<Bone*> _children;  // retained
};

}  // namespace engine
