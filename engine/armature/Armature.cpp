/*
 * Builds a skeleton from registered data, poses it as time passes and draws what its bones show.
 * initWithName() looks the data up, makes the bones and their displays, which may be whole
 * armatures themselves, then applies the first pose and measures it. update() lets the animation
 * pose the bones, steps nested armatures and sends events last; visit() refreshes the world values
 * and draws bones and child nodes in one merged order. _bones holds a reference to each bone and
 * _boneByName finds the same bones by name, so both have to change together.
 */
#include "engine/armature/Armature.h"

#include <algorithm>
#include <set>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Skin.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

namespace {

// Names of the armatures being built on this thread, so a nested display that names one of its
// own hosts is refused instead of recursing without end.
std::vector<std::string>& buildStack() {
    static thread_local std::vector<std::string> stack;
    return stack;
}

// Cuts at the last dot unless it belongs to a folder name: "ui/arm.png" becomes "ui/arm", while
// "ui.v2/arm" stays whole because its dot comes before the slash.
std::string withoutExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

}  // namespace

Armature::Armature() : _animation(this) {}

Armature::~Armature() {
    for (Bone* bone : _bones) {
        // Each bone is detached while this armature's reference still keeps it alive.
        bone->detachAll();
        bone->release();
    }
    _bones.clear();
}

Armature* Armature::create(const std::string& name) {
    Armature* armature = new Armature();
    return created(armature, armature->initWithName(name));
}

bool Armature::initWithName(const std::string& name) {
    if (!Node::init()) return false;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    _source = manager->getExportOf(name);
    _data = manager->getArmatureData(name);
    _animationData = manager->getAnimationData(name);
    if (!_source || !_data || !_animationData) {
        log("Armature::create: no armature named '%s' is registered", name.c_str());
        return false;
    }
    auto& stack = buildStack();
    // If A shows B and B shows A, the stack holds A and B when A is asked for again, and that
    // inner build fails here.
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
        log("Armature::create: armature '%s' contains itself as a nested display", name.c_str());
        return false;
    }
    _armatureName = name;
    setName(name);
    // Nested armatures are created inside buildBones(), so the name is on the stack for just that
    // call. Every push needs its pop: a name left behind would make later builds of that armature
    // on this thread fail. Two bones may show the same armature side by side, as the first is
    // popped before the second starts.
    stack.push_back(name);
    buildBones();
    stack.pop_back();
    // The order matters: the pose feeds the world transforms, and the box is measured from them.
    // Only the box's size is kept, so the content size is that of the initial pose.
    _animation.applyInitialPose();
    updateWorldTransforms();
    const Rect box = getDisplayBox();
    setContentSize(box.size);
    return true;
}

// Bones in an order where every parent comes before its children (the loader rejected cycles).
void Armature::buildBones() {
    std::set<std::string> placed;
    std::vector<const BoneData*> pending;
    for (const BoneData& b : _data->bones) pending.push_back(&b);
    // Each pass places the bones whose parent is already placed and puts off the others. With hand
    // (under arm), arm (under body) and body listed in that order, the first pass places body, the
    // second arm and the third hand. updateWorldTransforms() walks _bones from front to back and
    // relies on this order.
    while (!pending.empty()) {
        std::vector<const BoneData*> later;
        for (const BoneData* b : pending) {
            if (!b->parent.empty() && placed.count(b->parent) == 0) {
                later.push_back(b);
                continue;
            }
            Bone* bone = new Bone();
            bone->initWithData(b, this);
            // The list takes over the reference that came with new, so there is no retain here as
            // there is in addBone().
            _bones.push_back(bone);
            _boneByName[b->name] = bone;
            if (!b->parent.empty()) _boneByName[b->parent]->addChildBone(bone);
            placed.insert(b->name);
            buildDisplays(bone);
        }
        if (later.size() == pending.size()) break;  // cannot happen for loader-checked data
        pending.swap(later);
    }
}

void Armature::buildDisplays(Bone* bone) {
    const BoneData* data = bone->getBoneData();
    for (size_t i = 0; i < data->displays.size(); ++i) {
        Node* node = createDisplay(data->displays[i], bone);
        // A display that could not be made leaves its slot empty, so the other displays keep the
        // indexes they have in the data.
        if (node) {
            bone->_displays[i].node = node;
            node->retain();
            if (auto* skin = dynamic_cast<Skin*>(node)) skin->setBone(bone);
            // The hosting bone is what updateWorldTransform() later hangs the nested armature's
            // root bones under.
            if (auto* nested = dynamic_cast<Armature*>(node)) nested->setParentBone(bone);
        }
    }
    bone->noteDisplaysChanged();
}

Node* Armature::createDisplay(const DisplayData& display, const Bone* bone) {
    switch (display.type) {
        case DisplayType::Image: {
            // Atlas frames are looked up as "<name without extension>.png".
            const std::string stem = withoutExtension(display.name);
            Skin* skin = Skin::createWithSpriteFrameName(stem + ".png");
            if (!skin) return nullptr;
            skin->setSkinData(display.skin);
            const TextureData* tex = ArmatureDataManager::getInstance()->getTextureData(stem, _source.get());
            // The pivot from the texture data becomes the anchor point; without such data the
            // image is anchored at its centre.
            skin->setAnchorPoint(tex ? Vec2(tex->pivotX, tex->pivotY) : Vec2(0.5f, 0.5f));
            return skin;
        }
        // This leads back into initWithName(), where the build stack ends any cycle.
        case DisplayType::Armature: return Armature::create(display.name);
        case DisplayType::Particle:
            log("Armature %s: bone %s has a particle display (%s), which is not drawn", _armatureName.c_str(),
                bone->getName().c_str(), display.plist.c_str());
            return nullptr;
        case DisplayType::Unsupported: return nullptr;
    }
    return nullptr;
}

Bone* Armature::getBone(const std::string& name) const {
    auto it = _boneByName.find(name);
    return it == _boneByName.end() ? nullptr : it->second;
}

void Armature::addBone(Bone* bone, const std::string& parentName) {
    if (!bone || _boneByName.count(bone->getName())) {
        log("Armature::addBone: %s bone '%s' to armature %s", bone ? "duplicate" : "null",
            bone ? bone->getName().c_str() : "", _armatureName.c_str());
        return;
    }
    // The parent is looked up before anything changes, so an unknown name leaves both the bone and
    // the armature as they were.
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    if (!parentName.empty() && !parent) {
        log("Armature::addBone: no parent bone '%s' in armature %s", parentName.c_str(), _armatureName.c_str());
        return;
    }
    bone->retain();
    bone->_armature = this;
    // Appending keeps parents ahead of their children, because a parent found by name is already
    // in the list.
    _bones.push_back(bone);
    _boneByName[bone->getName()] = bone;
    if (parent) parent->addChildBone(bone);
}

void Armature::removeBone(Bone* bone, bool recursion) {
    auto it = std::find(_bones.begin(), _bones.end(), bone);
    if (!bone || it == _bones.end()) return;
    // The loop runs until the bone has no children left, so each turn has to take one off its
    // list. A child owned by another armature is only unhooked, not removed from its owner.
    if (recursion)
        while (!bone->getChildrenBone().empty()) {
            Bone* child = bone->getChildrenBone().back();
            if (child->getArmature() == this)
                removeBone(child, true);
            else
                bone->removeChildBone(child, false);
        }
    _animation.forgetBone(bone);
    // The bone is searched for again because removing children erases from _bones, which makes the
    // earlier iterator invalid.
    _bones.erase(std::find(_bones.begin(), _bones.end(), bone));
    _boneByName.erase(bone->getName());
    bone->detachAll();
    // The release comes last, since it may free the bone, and the steps above still use its name
    // and links.
    bone->release();
}

void Armature::updateWorldTransforms() {
    for (Bone* bone : _bones) updateWorldTransform(bone);
}

void Armature::updateWorldTransform(Bone* bone) {
    if (!bone->getParentBone() && _parentBone) {
        // A nested armature: its root bones hang under the hosting bone.
        bone->_local = addFrameDelta(bone->_rest, bone->_frameDelta);
        bone->setWorld(composeWithParent(bone->_local, _parentBone->getWorldInfo(), _parentBone->worldMatrix()));
    } else {
        bone->updateWorldTransform();
    }
}

// ---- boxes --------------------------------------------------------------------------------

Rect Armature::getDisplayBox() const {
    bool any = false;
    Rect box;
    for (Bone* bone : _bones) {
        Node* display = bone->getDisplayRenderNode();
        if (!display || !display->isVisible()) continue;
        Rect r;
        if (auto* nested = dynamic_cast<Armature*>(display)) {
            r = nested->getBoundingBox();
        } else if (dynamic_cast<Skin*>(display)) {
            const Size& s = display->getContentSize();
            r = applyAffine(Rect(0, 0, s.width, s.height), display->getNodeToParentTransform());
        } else {
            // Other nodes know nothing of their bone, so its transform is applied on top of their
            // own box, matching how drawBone() places them.
            r = applyAffine(display->getBoundingBox(), bone->getNodeToArmatureTransform());
        }
        // The first rectangle is taken as it is, so the empty starting box never joins a union.
        // With no visible display, that empty box is the answer.
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    return box;
}

Rect Armature::getBoundingBox() const { return applyAffine(getDisplayBox(), getNodeToParentTransform()); }

// ---- frame --------------------------------------------------------------------------------

void Armature::update(float dt) {
    // Event callbacks may remove this armature from its parent.
    const RefPtr<Armature> keepAlive(this);
    // The animation brings the world values up to date as it poses the bones when it can.
    if (!_animation.update(dt)) updateWorldTransforms();
    for (Bone* bone : _bones) {
        if (!bone->_hasNestedArmature) continue;
        // Every display slot is stepped, not just the one on show, so a hidden nested armature
        // keeps time too. An empty slot gives null, which the cast skips.
        for (int i = 0; i < bone->getDisplayCount(); ++i)
            if (auto* nested = dynamic_cast<Armature*>(bone->getDisplay(i))) nested->update(dt);
    }
    // Events go out once the bones are posed and nested armatures stepped, so callbacks see the
    // finished frame.
    _animation.dispatchEvents();
}

void Armature::drawBone(Bone* bone, Renderer& renderer, const AffineTransform& world) {
    Node* display = bone->getDisplayRenderNode();
    if (!display) return;
    if (auto* nested = dynamic_cast<Armature*>(display)) {
        // A display fades with the armature showing it, as a skin does.
        nested->updateDisplayedOpacity(getDisplayedOpacity());
        nested->updateWorldTransforms();
        // The nested root bones already include the hosting bone's transform, so only this
        // armature's world is passed; adding the bone's transform here would apply it twice.
        nested->visit(renderer, world);
        return;
    }
    if (auto* skin = dynamic_cast<Skin*>(display)) {
        const FrameColor& c = bone->getFrameColor();
        // The frame's colour and opacity are set as the skin's own values first, then this
        // armature's displayed values are applied over them.
        skin->setOpacity(c.a);
        skin->updateDisplayedOpacity(getDisplayedOpacity());
        skin->setColor(Color3B(c.r, c.g, c.b));
        skin->updateDisplayedColor(getDisplayedColor());
        skin->visit(renderer, world);
        return;
    }
    display->visit(renderer, affineConcat(bone->getNodeToArmatureTransform(), world));
}

void Armature::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!_visible) return;
    // Bones hung under bones of other armatures follow their current pose.
    updateWorldTransforms();
    const AffineTransform world = affineConcat(getNodeToParentTransform(), parentTransform);
    // The children must be in order before the items are collected, because their position in the
    // list serves as the tie-breaker.
    sortChildrenIfNeeded();

    struct Item {
        int z;
        int kind;  // 0 bone, 1 child node: a bone draws before a child of equal z
        size_t order;
        Bone* bone;
        Node* node;
    };
    std::vector<Item> items;
    items.reserve(_bones.size() + _children.size());
    for (size_t i = 0; i < _bones.size(); ++i) items.push_back({_bones[i]->getLocalZOrder(), 0, i, _bones[i], nullptr});
    for (size_t i = 0; i < _children.size(); ++i)
        items.push_back({_children[i]->getLocalZOrder(), 1, i, nullptr, _children[i]});
    // Sorts by z, then kind, then list position. A child at z -1 draws behind a bone at z 0, while
    // a child at z 0 draws in front of it.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.z != b.z) return a.z < b.z;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.order < b.order;
    });
    for (const Item& item : items) {
        if (item.bone)
            drawBone(item.bone, renderer, world);
        else
            item.node->visit(renderer, world);
    }
}

void Armature::onEnter() {
    Node::onEnter();
    // Only an armature that enters the tree schedules itself; one shown by a bone gets its time
    // from the host's update().
    scheduleUpdate();
}

void Armature::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

std::string Armature::getDescription() const {
    return "<Armature | name = " + _armatureName + ", tag = " + std::to_string(_tag) + ">";
}

}  // namespace engine
