/*
 * Poses one bone of an armature instance and manages its child bones and displays. Each frame the
 * animation stores a key delta, and updateWorldTransform adds it to the rest pose and composes the
 * sum with the parent's world values, so parents must be updated before their children. Display
 * slots pair a record in the shared export data with a retained node, and the shown index follows
 * the key frames unless a choice is forced. Children and display nodes point back at the bone, so
 * detaching clears those links before letting go of the references.
 */
#include "engine/armature/Bone.h"

#include <algorithm>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Skin.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// The texture entry of a picture named "<folder>/<stem>.<ext>" is named "<folder>/<stem>".
std::string textureNameOf(const std::string& frameName) {
    // A dot left of the last slash is part of a folder name and is not cut.
    const size_t dot = frameName.find_last_of('.');
    const size_t slash = frameName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return frameName;
    return frameName.substr(0, dot);
}

// A picture installed on a bone pivots where the exports say that picture pivots, as the
// pictures the armature built itself do; a picture no export describes keeps its anchor.
void anchorFromTextureEntry(Skin* skin, const Armature* armature) {
    if (skin->getDisplayName().empty()) return;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // Null for a loose bone or an unregistered armature name; the lookup then searches every
    // registered export. Otherwise the armature's own export is preferred, which matters when two
    // exports describe the same picture name.
    const auto source = armature ? manager->getExportOf(armature->getName()) : nullptr;
    const TextureData* tex = manager->getTextureData(textureNameOf(skin->getDisplayName()), source.get());
    if (tex) skin->setAnchorPoint(Vec2(tex->pivotX, tex->pivotY));
}

}  // namespace

Bone::Bone() = default;

Bone::~Bone() { detachAll(); }

// The caller must retain the bone, or add it to a parent, to keep it past the autorelease.
Bone* Bone::create(const std::string& name) {
    Bone* bone = new Bone();
    bone->_name = name;
    bone->autorelease();
    return bone;
}

// The bone and its slots keep plain pointers into `data`, so that record must outlive them. Slots
// start without nodes; addDisplay fills them in later.
void Bone::initWithData(const BoneData* data, Armature* armature) {
    _data = data;
    _armature = armature;
    if (!data) return;
    _name = data->name;
    _rest = data->rest;
    _baseZ = data->z;
    for (const DisplayData& d : data->displays) {
        Slot slot;
        slot.data = &d;
        _displays.push_back(slot);
    }
    updateWorldTransform();
}

// Leaves no pointer to this bone behind: parent, children and displays let go of it.
void Bone::detachAll() {
    // This drops the parent's reference, so a caller that still needs the bone must hold a
    // reference of its own.
    if (_parent) removeFromParent(false);
    while (!_children.empty()) removeChildBone(_children.back(), false);
    // A display may outlive this bone if something else retains it, so its back pointer is cleared
    // before the release.
    for (Slot& slot : _displays) {
        if (!slot.node) continue;
        if (auto* skin = dynamic_cast<Skin*>(slot.node)) skin->setBone(nullptr);
        if (auto* nested = dynamic_cast<Armature*>(slot.node)) nested->setParentBone(nullptr);
        slot.node->release();
        slot.node = nullptr;
    }
    _displays.clear();
    _displayIndex = -1;
    _hasNestedArmature = false;
    _armature = nullptr;
}

void Bone::noteDisplaysChanged() {
    _hasNestedArmature = false;
    for (const Slot& slot : _displays)
        if (dynamic_cast<Armature*>(slot.node)) _hasNestedArmature = true;
}

// ---- hierarchy ----------------------------------------------------------------------------

bool Bone::isAncestorOrSelf(const Bone* bone) const {
    // The walk ends because addChildBone refuses any link that would close a loop.
    for (const Bone* b = this; b; b = b->_parent)
        if (b == bone) return true;
    return false;
}

void Bone::addChildBone(Bone* child) {
    if (!child) {
        log("Bone::addChildBone: null child for bone %s", _name.c_str());
        return;
    }
    if (child->_parent) {
        log("Bone::addChildBone: bone %s already has parent %s; not added to %s", child->_name.c_str(),
            child->_parent->_name.c_str(), _name.c_str());
        return;
    }
    // With A the parent of B and B the parent of C, adding A under C is refused: the walk up from
    // C reaches A. Such a loop would make a bone's world values depend on themselves.
    if (isAncestorOrSelf(child)) {
        log("Bone::addChildBone: bone %s is %s itself or one of its parents", child->_name.c_str(), _name.c_str());
        return;
    }
    child->retain();
    child->_parent = this;
    _children.push_back(child);
}

void Bone::removeChildBone(Bone* child, bool recursion) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (!child || it == _children.end()) return;
    // Without recursion the child leaves with its own subtree intact. With it, the tree is taken
    // apart from the leaves up, each bone being released by its direct parent.
    if (recursion) {
        while (!child->_children.empty()) {
            Bone* grandchild = child->_children.back();
            child->removeChildBone(grandchild, true);
        }
    }
    _children.erase(it);
    child->_parent = nullptr;
    // This may destroy the child, so it has to be the last use of it.
    child->release();
}

void Bone::removeFromParent(bool recursion) {
    if (_parent) _parent->removeChildBone(this, recursion);
}

// ---- displays -----------------------------------------------------------------------------

Node* Bone::getDisplay(int index) const {
    if (index < 0 || index >= int(_displays.size())) return nullptr;
    return _displays[size_t(index)].node;
}

Armature* Bone::getChildArmature() const { return dynamic_cast<Armature*>(getDisplayRenderNode()); }

TransformData Bone::dataSkinAt(int index) const {
    if (index < 0 || index >= int(_displays.size()) || !_displays[size_t(index)].data) return TransformData{};
    return _displays[size_t(index)].data->skin;
}

void Bone::addDisplay(Node* display, int index) {
    if (!display) return;
    // With two slots, index 7 or -1 becomes 2, a new slot with no export record and therefore an
    // identity placement.
    if (index < 0 || index >= int(_displays.size())) {
        index = int(_displays.size());
        _displays.push_back(Slot{});
    }
    Slot& slot = _displays[size_t(index)];
    // Reinstalling the same node leaves its retain count and placement alone and just ends a
    // forced choice.
    if (slot.node == display) {
        _forcedDisplay = false;
        setShownIndex(_keyDisplayIndex);
        return;
    }
    // Retained before the old node is released, in case the old node holds the last other
    // reference to the new one.
    display->retain();
    if (slot.node) {
        if (auto* skin = dynamic_cast<Skin*>(slot.node)) skin->setBone(nullptr);
        if (auto* nested = dynamic_cast<Armature*>(slot.node)) nested->setParentBone(nullptr);
        slot.node->release();
    }
    slot.node = display;
    if (auto* skin = dynamic_cast<Skin*>(display)) {
        // A replacement picture sits where the export placed this slot's picture.
        skin->setSkinData(dataSkinAt(index));
        anchorFromTextureEntry(skin, _armature);
        skin->setBone(this);
    }
    if (auto* nested = dynamic_cast<Armature*>(display)) nested->setParentBone(this);
    noteDisplaysChanged();
    _forcedDisplay = false;
    // The installed slot is not necessarily the one shown: after installing at 2 while the key
    // asks for 0, display 0 is shown.
    setShownIndex(_keyDisplayIndex);
}

void Bone::removeDisplay(int index) {
    if (index < 0 || index >= int(_displays.size())) return;
    Slot& slot = _displays[size_t(index)];
    if (slot.node) {
        if (auto* skin = dynamic_cast<Skin*>(slot.node)) skin->setBone(nullptr);
        if (auto* nested = dynamic_cast<Armature*>(slot.node)) nested->setParentBone(nullptr);
        slot.node->release();
    }
    _displays.erase(_displays.begin() + index);
    noteDisplaysChanged();
    // Later slots have moved down by one. If 2 is shown, removing 0 makes it 1, so the same node
    // stays visible; removing 2 itself shows nothing.
    if (_displayIndex == index)
        _displayIndex = -1;
    else if (_displayIndex > index)
        --_displayIndex;
}

// Any index outside the list is stored as -1, for which getDisplay answers null.
void Bone::setShownIndex(int index) { _displayIndex = (index >= 0 && index < int(_displays.size())) ? index : -1; }

void Bone::changeDisplayWithIndex(int index, bool force) {
    _forcedDisplay = force;
    setShownIndex(index);
}

void Bone::applyKeyDisplayIndex(int index) {
    // Recorded even while a choice is forced, so that addDisplay can return to what the key asks
    // for.
    _keyDisplayIndex = index;
    if (!_forcedDisplay) setShownIndex(index);
}

// ---- pose ---------------------------------------------------------------------------------

void Bone::updateWorldTransform() {
    _local = addFrameDelta(_rest, _frameDelta);
    // A root bone's world values are its local ones. setWorld also invalidates the cached matrix,
    // so going around it would leave children and drawing with the old pose.
    setWorld(_parent ? composeWithParent(_local, _parent->_world, _parent->worldMatrix()) : _local);
}

const AffineTransform& Bone::worldMatrix() const {
    // Built on the first request after a change, then reused by all children of this bone.
    if (!_worldMatrixValid) {
        _worldMatrix = transformMatrix(_world);
        _worldMatrixValid = true;
    }
    return _worldMatrix;
}

AffineTransform Bone::getNodeToWorldTransform() const {
    const AffineTransform toArmature = getNodeToArmatureTransform();
    return _armature ? affineConcat(toArmature, _armature->getNodeToWorldTransform()) : toArmature;
}

}  // namespace engine
