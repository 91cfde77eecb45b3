/*
 * Checks that a weak reference reads null as soon as its target is destroyed, whichever owner lets
 * go last. Nodes from create() start out owned by the autorelease pool, and the tests then move
 * that ownership to the scene tree or to an explicit retain. Clearing the pool or stepping a frame
 * drops the pool's share, after which the remaining owners decide how long the target lives.
 */
#include <functional>
#include <vector>

#include "engine/base/WeakRef.h"
#include "tests/support/CoreFixture.h"

using namespace engine;

namespace {

// A node that reports, while it is destroyed, what a weak reference to it reads.
class WatchedNode : public Node {
public:
    static WatchedNode* create(std::function<void()> onDestroy) {
        auto* node = new WatchedNode();
        node->_onDestroy = std::move(onDestroy);
        // The pool takes over the reference from new, so the caller must retain the node or add it
        // to a parent to keep it.
        node->autorelease();
        return node;
    }

protected:
    ~WatchedNode() override {
        // Runs before the base class destructor, while the Node part is still whole.
        if (_onDestroy) _onDestroy();
    }

private:
    std::function<void()> _onDestroy;
};

using WeakRefTest = CoreFixture;

TEST_F(WeakRefTest, ClearsWhenTheAutoreleasePoolReleasesTheTarget) {
    Node* node = Node::create();
    WeakRef<Node> weak(node);
    WeakRef<Node> copy = weak;
    EXPECT_EQ(weak.get(), node);
    EXPECT_TRUE(copy);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(WeakRefTest, ClearsWhenRemovalFromTheParentReleasesTheTarget) {
    Node* partner = Node::create();
    scene->addChild(partner);
    Node* child = Node::create();
    partner->addChild(child);
    // Weak references add no owner; otherwise neither node would die below.
    WeakRef<Node> weakPartner = partner, weakChild = child;
    testsupport::stepFrames(1);  // the pool lets go: only the tree holds them now
    ASSERT_EQ(weakPartner.get(), partner);
    ASSERT_EQ(weakChild.get(), child);

    partner->removeFromParent();
    EXPECT_EQ(weakPartner.get(), nullptr);
    EXPECT_EQ(weakChild.get(), nullptr);  // went with its parent
}

TEST_F(WeakRefTest, AnotherOwnerKeepsTheTargetAndItsLastReleaseClears) {
    Node* popup = Node::create();
    scene->addChild(popup);
    // Three owners now: pool, scene and this retain. The frame drops the first, the removal the
    // second, and the release further down the last.
    popup->retain();  // an owner outside the tree
    WeakRef<Node> weak(popup);
    testsupport::stepFrames(1);
    popup->removeFromParent();
    EXPECT_EQ(weak.get(), popup);
    popup->release();
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(WeakRefTest, ReadsNullAlreadyInsideTheTargetsDestructors) {
    WeakRef<Node> weak;
    std::vector<bool> seenAlive;
    // The callback reads the reference when the node dies, so it may be created before the
    // reference is pointed at the node. One false entry also shows that the destructor ran exactly
    // once.
    WatchedNode* node = WatchedNode::create([&] { seenAlive.push_back(weak.get() != nullptr); });
    weak = node;
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(seenAlive, std::vector<bool>({false}));
}

TEST_F(WeakRefTest, NullResetAndRetarget) {
    WeakRef<Node> weak;
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(weak);
    Node* first = Node::create();
    Node* second = Node::create();
    // Keeps this node alive when the pool is cleared, so that the reference can be pointed at it
    // again; the release at the end balances it.
    first->retain();
    weak = first;
    EXPECT_EQ(weak->getParent(), nullptr);
    weak = second;
    AutoreleasePool::getInstance()->clear();  // second goes, first stays
    EXPECT_EQ(weak.get(), nullptr);
    weak = first;
    EXPECT_EQ(weak.get(), first);
    weak.reset();
    EXPECT_EQ(weak.get(), nullptr);
    first->release();
}

}  // namespace
