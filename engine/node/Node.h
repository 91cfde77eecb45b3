#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/node/DrawnBounds.h"

namespace engine {

class Action;
class Renderer;
class Scheduler;
class ActionManager;

// A scene-graph node. Children are retained by their parent; create() returns an autoreleased
// node. Coordinates in points, origin bottom-left, rotation in degrees clockwise.
class Node : public Ref {
public:
    static const int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();

    // Tree. addChild validates (null, self, already parented) and logs a line naming both.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    Node* getParent() const { return _parent; }  // May be null.
    // Children in draw order (z-order, then order of arrival for equal z).
    const std::vector<Node*>& getChildren();
    size_t getChildrenCount() const { return _children.size(); }
    Node* getChildByTag(int tag) const;                   // May be null.
    Node* getChildByName(const std::string& name) const;  // Direct children only; may be null.
    template <typename T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    // The first node named `name` below this one (never this node itself), depth first: each
    // child in draw order (getChildren), then its own subtree, before the next child. Null when
    // the name is empty or nowhere below. Looks up layout nodes and targets of scripted taps.
    Node* findChildByNameRecursive(const std::string& name);
    template <typename T>
    T findChildByNameRecursive(const std::string& name) {
        return dynamic_cast<T>(findChildByNameRecursive(name));
    }

    // Identity.
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // Z-order (stable for equal z: first added draws first).
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    // Scene and Layer ignore their anchor for positioning (anchor treated as (0,0)).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return _scaleX; }  // meaningful when x and y agree
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotationZ; }
    // 3D rotation (x, y, z degrees), drawn as its 2D projection: 180 about y mirrors horizontally.
    virtual void setRotation3D(float x, float y, float z);
    float getRotation3DX() const { return _rotationX; }
    float getRotation3DY() const { return _rotationY; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    // Transforms: node space -> parent space, and -> world (scene) space.
    virtual AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;  // relative to the anchor point
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // Content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // Appearance. Opacity and colour cascade to children when enabled.
    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    void setCascadeColorEnabled(bool enabled);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Lifecycle. Enter runs on the parent before its children, exit on the children first.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // Schedules, keyed per node.
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame while scheduled.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // Actions (run by the shared ActionManager).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // Drawing: visit draws this node and its children in z-order onto the renderer, skipping
    // the children that would show nothing (DrawCulling). A class that overrides draw() says
    // where it draws in getOwnDrawnBounds(), or its pictures may be culled away.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer& renderer, const AffineTransform& transform);
    // Where this node and its visible children may draw, in this node's space. Remembered
    // until a transform, a size, a child, a visibility or a picture below it changes.
    const DrawnBounds& getDrawnBounds();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

    // Diagnostic description ("<Node | tag = -1>").
    virtual std::string getDescription() const;

protected:
    Node();
    ~Node() override;
    void sortChildrenIfNeeded();
    // The transform changed: so did what the parent holds.
    void setDirty() {
        _transformDirty = true;
        if (_parent) _parent->markDrawnBoundsDirty();
    }
    // Where this node's own draw() lands, in its space; a node that draws nothing (the default)
    // answers nothing, one that cannot say answers anywhere.
    virtual DrawnBounds getOwnDrawnBounds() const { return DrawnBounds::nothing(); }
    // The own bounds with those of the visible children; a clipping panel cuts them to itself.
    virtual DrawnBounds computeDrawnBounds();
    // What this node draws may have changed in extent: its bounds and those of every ancestor
    // are worked out again when next needed.
    void markDrawnBoundsDirty();
    // Visits one child unless it would show nothing of itself (`transform`: this node's world).
    void visitChild(Node* child, Renderer& renderer, const AffineTransform& transform);
    // Validation (logs a line naming both nodes) and the unchecked workers behind it.
    bool checkNewChild(const Node* child) const;
    void insertChild(Node* child);
    void detachChild(Node* child, bool cleanup);
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    std::string _name;
    int _tag = INVALID_TAG;
    void* _userData = nullptr;
    int _localZOrder = 0;
    unsigned long long _orderOfArrival = 0;
    bool _reorderDirty = false;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1, _scaleY = 1;
    float _rotationZ = 0, _rotationX = 0, _rotationY = 0;
    float _skewX = 0, _skewY = 0;
    mutable bool _transformDirty = true;
    mutable AffineTransform _transform;

    bool _visible = true;
    uint8_t _realOpacity = 255, _displayedOpacity = 255;
    Color3B _realColor, _displayedColor;
    bool _cascadeOpacityEnabled = false, _cascadeColorEnabled = false;
    bool _running = false;

    DrawnBounds _drawnBounds;
    bool _drawnBoundsDirty = true;
};

}  // namespace engine
