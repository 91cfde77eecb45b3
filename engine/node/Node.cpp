/*
 * Keeps a retained tree of nodes and derives from it what is drawn, where, and when callbacks run.
 * Geometry setters store a value and mark caches: the local transform and drawn bounds are worked
 * out on the next read, the child order on the next getChildren or visit. Opacity and colour are
 * instead pushed down the tree at once. The running flag ties a node to the shared scheduler and
 * action manager: entering resumes its work there, exiting pauses it, cleanup removes it. Drawing
 * enters through visit, which sorts, culls and draws a subtree under the transform handed in.
 */
#include "engine/node/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/DrawCulling.h"
#include "engine/node/SceneHost.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float radians(float degrees) { return degrees * kPi / 180.0f; }

// Increases with every addChild and re-order, so equal z-orders keep their order of arrival.
unsigned long long nextArrival() {
    // One counter serves the whole program, so arrival numbers stay comparable when a node moves
    // to another parent.
    static unsigned long long counter = 0;
    return ++counter;
}

// Multiplies two bytes as fractions of 255, rounded to nearest: 128 and 128 give (16384 + 127) /
// 255 = 64. A factor of 255 returns the other value unchanged, so callers pass it to mean that
// nothing is inherited.
uint8_t mul255(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * unsigned(b) + 127) / 255); }

// Children walked by a lifecycle call are snapshotted and kept alive, so a callback that adds
// or removes children never invalidates the walk; removed ones are skipped.
template <typename F>
void forEachChild(const std::vector<Node*>& children, Node* parent, bool reverse, F f) {
    // A child added during the walk is not in the snapshot; if the parent is running, insertChild
    // has already entered it.
    std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
    if (reverse) std::reverse(snapshot.begin(), snapshot.end());
    for (const RefPtr<Node>& child : snapshot)
        if (child->getParent() == parent) f(child.get());
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // A child held elsewhere outlives this node, so its back pointer is cleared before the
    // reference goes; otherwise it would point to freed memory.
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    SceneHost* director = &sceneHost();
    // The callback made in scheduleUpdate captures this node as a raw pointer, so its schedules
    // must not outlive it.
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

Node* Node::create() {
    auto* node = new Node();
    return created(node, node->init());
}

bool Node::init() { return true; }

// ---- tree ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

// A null child is passed on with an empty name, so that checkNewChild logs and rejects it in one
// place.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->_name : ""); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The check comes before any write, so a rejected child keeps its tag, name, z-order and
    // parent.
    if (!checkNewChild(child)) return;
    child->_tag = tag;
    // Written directly rather than through setLocalZOrder, because insertChild assigns a new
    // arrival number and requests the sort itself.
    child->_localZOrder = localZOrder;
    insertChild(child);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!checkNewChild(child)) return;
    child->_name = name;
    child->_localZOrder = localZOrder;
    insertChild(child);
}

bool Node::checkNewChild(const Node* child) const {
    if (!child) {
        log("Node::addChild: null child for %s", getDescription().c_str());
        return false;
    }
    if (child == this) {
        log("Node::addChild: %s cannot be its own child", getDescription().c_str());
        return false;
    }
    if (child->_parent) {
        log("Node::addChild: %s already has the parent %s; not added to %s", child->getDescription().c_str(),
            child->_parent->getDescription().c_str(), getDescription().c_str());
        return false;
    }
    // A child with a parent was refused above, so this walk can only match the root of this node's
    // own tree. Adding it would close a cycle, and walks up the parents such as
    // getNodeToWorldTransform would not end.
    for (const Node* p = _parent; p; p = p->_parent) {
        if (p == child) {
            log("Node::addChild: %s is an ancestor of %s; not added", child->getDescription().c_str(),
                getDescription().c_str());
            return false;
        }
    }
    return true;
}

// Expects a child that checkNewChild has accepted. The reference taken here is given back by
// detachChild or by the destructor.
void Node::insertChild(Node* child) {
    child->retain();
    child->_parent = this;
    child->_orderOfArrival = nextArrival();
    // Must follow the assignment of _parent, because setDirty passes the change on to the parent's
    // drawn bounds.
    child->setDirty();
    _children.push_back(child);
    _reorderDirty = true;
    // Inherited opacity and colour are applied before the enter callbacks, so those already see
    // the displayed values.
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    // Under a running parent the child catches up on both enter steps now; otherwise they reach it
    // when the parent enters.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // Only a direct child is detached; a node that belongs to another parent is left alone.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Kept alive until it is fully detached: its exit handlers may drop other references.
    child->retain();
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // With cleanup false, actions and schedules stay registered but paused, and onEnter resumes
    // them if the node is added again.
    if (cleanup) child->cleanup();
    // Searched again because the callbacks above may have changed the list or removed the child
    // already. In that case this list's reference is gone and must not be released a second time.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        _children.erase(it);
        child->_parent = nullptr;
        child->release();
        markDrawnBoundsDirty();
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> snapshot(_children);
    for (Node* child : snapshot)
        if (child->_parent == this) detachChild(child, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

const std::vector<Node*>& Node::getChildren() {
    // The result refers to the live list, so adding or removing children while iterating over it
    // invalidates the iteration.
    sortChildrenIfNeeded();
    return _children;
}

// Searches the stored order without sorting first. With duplicate tags the first match wins, which
// need not be the first one drawn while a sort is pending.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Nodes start with an empty name, so an empty search would match the first unnamed child.
    if (name.empty()) return nullptr;
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

Node* Node::findChildByNameRecursive(const std::string& name) {
    if (name.empty()) return nullptr;
    // An explicit stack: a deep tree from a file cannot exhaust the call stack. Children are
    // pushed last first so the first child is visited first.
    std::vector<Node*> pending;
    auto pushChildren = [&pending](Node* node) {
        const std::vector<Node*>& children = node->getChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    };
    // With children A and B, where A holds A1, the stack becomes B, A. Popping A pushes A1, so the
    // order of visits is A, A1, B.
    pushChildren(this);
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->_name == name) return node;
        pushChildren(node);
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) return;
    _localZOrder = z;
    // A re-ordered node comes after the nodes already at its new z-order.
    _orderOfArrival = nextArrival();
    // Only a flag is set: several changes in a row cost one sort, done when the children are next
    // read or visited.
    if (_parent) _parent->_reorderDirty = true;
}

void Node::sortChildrenIfNeeded() {
    if (!_reorderDirty) return;
    // Z-orders 0, -1, 0 with arrivals 5, 6, 7 end up as -1 (6), 0 (5), 0 (7).
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderDirty = false;
}

// ---- geometry -----------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // An unchanged value returns early, which keeps the cached transform and the bounds of the
    // ancestors. The other geometry setters do the same.
    if (position == _position) return;
    _position = position;
    setDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    setDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    // The transform depends on the size through the anchor in points. What the node itself draws
    // may depend on it too, so its own bounds are marked as well as the parent's.
    setDirty();
    markDrawnBoundsDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    setDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float sx, float sy) {
    // Going through the virtual setters lets a subclass that overrides them see uniform scaling
    // too.
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float sx) {
    if (sx == _scaleX) return;
    _scaleX = sx;
    setDirty();
}

void Node::setScaleY(float sy) {
    if (sy == _scaleY) return;
    _scaleY = sy;
    setDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == _rotationZ) return;
    _rotationZ = degrees;
    setDirty();
}

void Node::setRotation3D(float x, float y, float z) {
    if (x == _rotationX && y == _rotationY && z == _rotationZ) return;
    _rotationX = x;
    _rotationY = y;
    _rotationZ = z;
    setDirty();
}

void Node::setSkewX(float degrees) {
    if (degrees == _skewX) return;
    _skewX = degrees;
    setDirty();
}

void Node::setSkewY(float degrees) {
    if (degrees == _skewY) return;
    _skewY = degrees;
    setDirty();
}

AffineTransform Node::getNodeToParentTransform() const {
    // The result is cached in mutable members, so a setter that affects the matrix must call
    // setDirty or the old one is returned.
    if (!_transformDirty) return _transform;
    // Linear part: the 2D projection of the 3D rotation Rz(clockwise) * Ry * Rx, then skew,
    // then scale. Only the upper-left 2x2 of the rotation matters for a flat node.
    float cz = std::cos(radians(_rotationZ)), sz = std::sin(radians(_rotationZ));
    float cy = std::cos(radians(_rotationY)), sy = std::sin(radians(_rotationY));
    float cx = std::cos(radians(_rotationX)), sx = std::sin(radians(_rotationX));
    // Rz (clockwise with y up) = [[cz, sz, 0], [-sz, cz, 0], [0, 0, 1]]
    // Ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]],  Rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    // Upper-left 2x2 of Rz * Ry * Rx:
    float r00 = cz * cy;
    float r01 = cz * sy * sx + sz * cx;
    // For a z rotation of 90 alone, cz is 0 and sz is 1, so r01 = 1 and r10 = -1: the point (1, 0)
    // turns to (0, -1), clockwise with y up.
    float r10 = -sz * cy;
    float r11 = -sz * sy * sx + cz * cx;
    float kx = std::tan(radians(_skewX)), ky = std::tan(radians(_skewY));
    // (R * K) with K = [[1, kx], [ky, 1]], then * diag(scaleX, scaleY).
    float m00 = (r00 + r01 * ky) * _scaleX;
    float m01 = (r00 * kx + r01) * _scaleY;
    float m10 = (r10 + r11 * ky) * _scaleX;
    float m11 = (r10 * kx + r11) * _scaleY;
    Vec2 ap = getAnchorPointInPoints();
    // When the anchor is ignored, the position names the unscaled, unrotated lower left corner,
    // but the node still turns and scales about its anchor.
    Vec2 pos = _ignoreAnchorPointForPosition ? _position + ap : _position;
    // The anchor point lands on the position; the node turns and scales about it.
    float tx = pos.x - (m00 * ap.x + m01 * ap.y);
    float ty = pos.y - (m10 * ap.x + m11 * ap.y);
    // The matrix is passed column by column, so m10 comes before m01. Example: size 100 by 50,
    // anchor (0.5, 0.5), position (200, 100), scale 2. Then ap is (50, 25), tx = 200 - 100 = 100
    // and ty = 100 - 50 = 50, which maps the anchor back to (200, 100).
    _transform = makeAffine(m00, m10, m01, m11, tx, ty);
    _transformDirty = false;
    return _transform;
}

// Starts with the node's own transform and appends each ancestor's, root included. This is the
// product that visit builds from the top down.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = affineConcat(t, p->getNodeToParentTransform());
    return t;
}

// The chain is multiplied and inverted again on each call, so code that converts many points
// should fetch the matrix once.
AffineTransform Node::getWorldToNodeTransform() const { return affineInvert(getNodeToWorldTransform()); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return applyAffine(worldPoint, getWorldToNodeTransform());
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return applyAffine(nodePoint, getNodeToWorldTransform());
}

// For a node of 100 by 50 with a centred anchor, the lower left corner comes out as (-50, -25).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// Covers the content size only; children or pictures that reach outside it count in getDrawnBounds
// instead.
Rect Node::getBoundingBox() const {
    return applyAffine(Rect(0, 0, _contentSize.width, _contentSize.height), getNodeToParentTransform());
}

// ---- appearance ---------------------------------------------------------------------------

void Node::setVisible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    // The parent's bounds take in visible children only. This node's own bounds do not depend on
    // its visibility and stay valid.
    if (_parent) _parent->markDrawnBoundsDirty();
}

void Node::setOpacity(uint8_t opacity) {
    // The requested value is kept apart from the displayed one, so it survives changes of the
    // parent.
    _realOpacity = opacity;
    bool inherit = _parent && _parent->_cascadeOpacityEnabled;
    updateDisplayedOpacity(inherit ? _parent->_displayedOpacity : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Starts from the requested value, not the last displayed one, so repeated updates do not fade
    // further: 128 under a parent shown at 128 gives 64 each time.
    _displayedOpacity = mul255(_realOpacity, parentOpacity);
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == _cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = enabled;
    // Switching the cascade off passes 255, which returns the children to their own opacity.
    for (Node* child : _children) child->updateDisplayedOpacity(enabled ? _displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    bool inherit = _parent && _parent->_cascadeColorEnabled;
    updateDisplayedColor(inherit ? _parent->_displayedColor : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled on its own, by the same rule as opacity.
    _displayedColor = Color3B(mul255(_realColor.r, parentColor.r), mul255(_realColor.g, parentColor.g),
                              mul255(_realColor.b, parentColor.b));
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == _cascadeColorEnabled) return;
    _cascadeColorEnabled = enabled;
    for (Node* child : _children) child->updateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
}

// ---- lifecycle ----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added by one of their callbacks is entered by
    // insertChild, and a schedule made on this node then is not left paused.
    _running = true;
    resumeSchedulerAndActions();
    forEachChild(_children, this, false, [](Node* c) { c->onEnter(); });
}

void Node::onEnterTransitionDidFinish() {
    forEachChild(_children, this, false, [](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild(_children, this, true, [](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // The children leave last to first while this node still counts as running; only then is its
    // own work paused.
    forEachChild(_children, this, true, [](Node* c) { c->onExit(); });
    _running = false;
    pauseSchedulerAndActions();
}

void Node::cleanup() {
    // This removes the work instead of pausing it, so a later onEnter has nothing from before to
    // resume.
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild(_children, this, false, [](Node* c) { c->cleanup(); });
}

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// ---- schedules ----------------------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0, key);
}

// The other overloads and scheduleOnce end here. Whether the schedule starts paused is decided by
// _running at the time of the call.
void Node::schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    // A node not on stage keeps its schedules paused until it enters.
    getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::scheduleUpdate() {
    // The lambda calls the virtual update, so a subclass only has to override that method.
    getScheduler()->scheduleUpdate(this, 0, [this](float dt) { update(dt); });
    // The call above takes no paused flag, so a node off stage is paused straight afterwards;
    // onEnter resumes it.
    if (!_running) getScheduler()->pauseTarget(this);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

// ---- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action for %s", getDescription().c_str());
        return nullptr;
    }
    // An action given to a node off stage starts paused and waits for onEnter.
    getActionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) { return getActionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// ---- drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // A hidden node hides its whole subtree, whatever the children's own flags say.
    if (!_visible) return;
    const DrawCulling::Frame frame(renderer);
    AffineTransform transform = affineConcat(getNodeToParentTransform(), parentTransform);
    sortChildrenIfNeeded();
    // After the sort the negative z-orders come first, so one index serves both loops: children at
    // -1, 0 and 2 draw as -1, this node, 0, 2.
    size_t i = 0;
    // Children behind (negative z) first, then this node, then the rest.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) visitChild(_children[i], renderer, transform);
    draw(renderer, transform);
    for (; i < _children.size(); ++i) visitChild(_children[i], renderer, transform);
}

void Node::visitChild(Node* child, Renderer& renderer, const AffineTransform& transform) {
    // A hidden child skips the culling test, so its bounds are not worked out for nothing.
    if (DrawCulling::isEnabled() && child->_visible &&
        DrawCulling::skips(child->getDrawnBounds(), affineConcat(child->getNodeToParentTransform(), transform)))
        return;
    child->visit(renderer, transform);
}

const DrawnBounds& Node::getDrawnBounds() {
    if (_drawnBoundsDirty) {
        _drawnBounds = computeDrawnBounds();
        _drawnBoundsDirty = false;
    }
    return _drawnBounds;
}

// A child's bounds are in its own space, so they pass through its local transform before they are
// united with this node's.
DrawnBounds Node::computeDrawnBounds() {
    DrawnBounds bounds = getOwnDrawnBounds();
    // Every visible child is worked out, even once the answer is anywhere, so no marked node is
    // left under one that is not (markDrawnBoundsDirty stops at the first marked one).
    for (Node* child : _children)
        if (child->_visible)
            bounds = bounds.unitedWith(child->getDrawnBounds().transformedBy(child->getNodeToParentTransform()));
    return bounds;
}

// A hidden child may stay marked under an unmarked parent, since computeDrawnBounds passes over
// it. Changes below it then stop there, and setVisible marks the parent once the child is shown.
void Node::markDrawnBoundsDirty() {
    // An ancestor of a marked node is marked already (until it is worked out again, which asks
    // this node too), so the walk stops at the first one.
    for (Node* node = this; node && !node->_drawnBoundsDirty; node = node->_parent) node->_drawnBoundsDirty = true;
}

void Node::draw(Renderer&, const AffineTransform&) {}

Scheduler* Node::getScheduler() const { return sceneHost().getScheduler(); }

ActionManager* Node::getActionManager() const { return sceneHost().getActionManager(); }

std::string Node::getDescription() const { return "<Node | tag = " + std::to_string(_tag) + ">"; }

}  // namespace engine
