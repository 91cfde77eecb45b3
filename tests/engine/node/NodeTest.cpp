/*
 * Tests the node tree: mapping points between a node and the world, the order, lookup and refusal
 * of children, enter and exit, colour and opacity passed down, and the freeing of nodes. Trees are
 * built by hand and hung under the fixture's running scene when a test needs nodes that are on
 * stage. Where the order of calls matters, recording nodes write into one journal that the test
 * compares as a list. Schedules and actions move on only when a test steps frames, and log capture
 * shows which calls were refused.
 */
#include <string>
#include <vector>

#include "engine/action/MoveBy.h"
#include "engine/base/Log.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;

namespace {

// Records lifecycle calls and drawing into a shared journal.
class RecordingNode : public Node {
public:
    // The journal stays the caller's. It must outlive the calls this node gets, since the
    // overrides write through the pointer without checking it.
    static RecordingNode* create(const std::string& name, std::vector<std::string>* journal) {
        auto* node = new RecordingNode();
        node->setName(name);
        node->_journal = journal;
        node->autorelease();
        return node;
    }
    // Written before the base call, which enters the children, so a parent's line stands ahead of
    // theirs.
    void onEnter() override {
        _journal->push_back("enter " + getName());
        Node::onEnter();
    }
    // Here the base call comes first: the children leave inside it, so the parent's line follows
    // theirs. Swapping the two lines would change the order the tests read.
    void onExit() override {
        Node::onExit();
        _journal->push_back("exit " + getName());
    }
    // As in onEnter, the line is written first, so the parent's cleanup is recorded before that of
    // its children.
    void cleanup() override {
        _journal->push_back("cleanup " + getName());
        Node::cleanup();
    }
    void draw(Renderer&, const AffineTransform&) override { _journal->push_back("draw " + getName()); }
    // Its drawing has no place: it is never culled.
    engine::DrawnBounds getOwnDrawnBounds() const override { return engine::DrawnBounds::anywhere(); }

private:
    std::vector<std::string>* _journal = nullptr;
};

// Turns a child list into names in its stored order, so that a failed comparison prints readable
// text.
std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n->getName());
    return out;
}

class NodeTest : public CoreFixture {};

// One placement, with a point in the node and the world point it must land on. The pair is checked
// in both directions, so a case must have a transform that can be inverted; a scale of 0 would not
// do.
struct TransformCase {
    std::string name;
    Vec2 anchor;
    bool ignoreAnchor;
    float scaleX, scaleY;
    float rotation;
    float rot3dX, rot3dY;
    float skewX;
    Vec2 nodePoint;
    Vec2 world;
};

// The anchor is the point put at (200, 300), and scale and turns work about it. At the middle, the
// corner (0, 0) lies at (200 - 50, 300 - 25) = (150, 275); scaled by 2 it moves to (100, 250). A
// turn of 60 degrees about y halves x, as cos 60 = 0.5, and a skew of 45 moves the top edge by 50
// x tan 45 = 50.
TEST_F(NodeTest, NodeToWorldTransforms) {
    // A 100x50 node placed at (200, 300) in the scene.
    const std::vector<TransformCase> cases = {
        {"anchor middle", {0.5f, 0.5f}, false, 1, 1, 0, 0, 0, 0, {0, 0}, {150, 275}},
        {"anchor bottom-left", {0, 0}, false, 1, 1, 0, 0, 0, 0, {0, 0}, {200, 300}},
        {"anchor top-right", {1, 1}, false, 1, 1, 0, 0, 0, 0, {100, 50}, {200, 300}},
        {"anchor ignored for position", {0.5f, 0.5f}, true, 1, 1, 0, 0, 0, 0, {0, 0}, {200, 300}},
        {"scale about the anchor", {0.5f, 0.5f}, false, 2, 2, 0, 0, 0, 0, {0, 0}, {100, 250}},
        {"scale x only", {0, 0}, false, 3, 1, 0, 0, 0, 0, {10, 10}, {230, 310}},
        {"negative scale mirrors", {0.5f, 0.5f}, false, -1, 1, 0, 0, 0, 0, {0, 0}, {250, 275}},
        // Clockwise: the right-middle point swings down below the anchor.
        {"rotation 90 is clockwise", {0.5f, 0.5f}, false, 1, 1, 90, 0, 0, 0, {100, 25}, {200, 250}},
        {"rotation 180", {0, 0}, false, 1, 1, 180, 0, 0, 0, {10, 20}, {190, 280}},
        {"3D 180 about y mirrors horizontally", {0.5f, 0.5f}, false, 1, 1, 0, 0, 180, 0, {0, 0}, {250, 275}},
        {"3D 180 about x mirrors vertically", {0.5f, 0.5f}, false, 1, 1, 0, 180, 0, 0, {0, 0}, {150, 325}},
        {"3D 60 about y shortens x by half", {0, 0}, false, 1, 1, 0, 0, 60, 0, {100, 50}, {250, 350}},
        {"skew x 45 leans right", {0, 0}, false, 1, 1, 0, 0, 0, 45, {0, 50}, {250, 350}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(200, 300);
        node->setScale(c.scaleX, c.scaleY);
        // The 3D setter takes the plain rotation as its third angle, while cases without 3D angles
        // go through setRotation, so both setters are covered.
        if (c.rot3dX != 0 || c.rot3dY != 0) {
            node->setRotation3D(c.rot3dX, c.rot3dY, c.rotation);
        } else {
            node->setRotation(c.rotation);
        }
        node->setSkewX(c.skewX);
        scene->addChild(node);
        Vec2 world = node->convertToWorldSpace(c.nodePoint);
        EXPECT_NEAR(world.x, c.world.x, 1e-3);
        EXPECT_NEAR(world.y, c.world.y, 1e-3);
        // Goes back from the expected world point, not the computed one, so an error in the first
        // direction can't cancel out here.
        Vec2 back = node->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x, c.nodePoint.x, 1e-3);
        EXPECT_NEAR(back.y, c.nodePoint.y, 1e-3);
        node->removeFromParent();
    }
}

TEST_F(NodeTest, TransformsComposeThroughParents) {
    Node* parent = Node::create();
    parent->setPosition(10, 10);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(5, 5);
    child->setRotation(90);
    parent->addChild(child);
    scene->addChild(parent);
    Vec2 world = child->convertToWorldSpace(Vec2(1, 0));
    // (1,0) turns clockwise to (0,-1), moves to (5,4), and is doubled and offset by the parent.
    EXPECT_NEAR(world.x, 20, 1e-4);
    EXPECT_NEAR(world.y, 18, 1e-4);
    // The child's own position (5, 5) is doubled and moved by 10, giving (20, 20), so that world
    // point must map to the child's zero. With no content size the anchor adds no offset.
    Vec2 ar = child->convertToNodeSpaceAR(Vec2(20, 20));
    EXPECT_NEAR(ar.x, 0, 1e-4);
    EXPECT_NEAR(ar.y, 0, 1e-4);
    // Changing the parent changes the child's world position (no stale cache).
    parent->setPosition(0, 0);
    // The child was already asked for its world position once. Now x is 5 x 2 + 0 = 10, and a kept
    // world transform would still say 20.
    EXPECT_NEAR(child->convertToWorldSpace(Vec2(1, 0)).x, 10, 1e-4);
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(200, 300);
    Rect box = node->getBoundingBox();
    EXPECT_TRUE(box.equals(Rect(150, 275, 100, 50)));
    // A quarter turn about the middle swaps the sides: 50 wide and 100 high round (200, 300), so
    // the box starts at (175, 250).
    node->setRotation(90);
    box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 175, 1e-3);
    EXPECT_NEAR(box.getMinY(), 250, 1e-3);
    EXPECT_NEAR(box.size.width, 50, 1e-3);
    EXPECT_NEAR(box.size.height, 100, 1e-3);
}

TEST_F(NodeTest, EqualZOrdersKeepTheOrderOfArrival) {
    std::vector<std::string> journal;
    Node* parent = Node::create();
    struct Add {
        const char* name;
        int z;
    };
    // A new child goes after those with the same or a lower z. So c goes in front of a and b, d
    // goes last, and e goes after b but ahead of d.
    for (Add a : {Add{"a", 0}, Add{"b", 0}, Add{"c", -1}, Add{"d", 1}, Add{"e", 0}})
        parent->addChild(RecordingNode::create(a.name, &journal), a.z);
    EXPECT_EQ(names(parent->getChildren()), std::vector<std::string>({"c", "a", "b", "e", "d"}));
    // Setting the same z changes nothing; a new z puts the node after those already there.
    parent->getChildByName("a")->setLocalZOrder(0);
    EXPECT_EQ(names(parent->getChildren()), std::vector<std::string>({"c", "a", "b", "e", "d"}));
    parent->getChildByName("a")->setLocalZOrder(1);
    EXPECT_EQ(names(parent->getChildren()), std::vector<std::string>({"c", "b", "e", "d", "a"}));

    // Drawing: negative z behind the parent, then the parent, then the rest.
    auto* root = RecordingNode::create("root", &journal);
    // The parent is a plain node and leaves no line of its own. Its child c, with z -1, is behind
    // the parent but still inside the root's subtree, so "draw root" comes first.
    root->addChild(parent);
    parent->setName("parent");
    Image image(8, 8);
    CairoRenderer renderer(image, 1, 1, 8);
    journal.clear();
    root->visit(renderer, AffineTransform::IDENTITY);
    EXPECT_EQ(journal, std::vector<std::string>({"draw root", "draw c", "draw b", "draw e", "draw d", "draw a"}));
    // Invisible nodes are skipped with their children.
    parent->setVisible(false);
    journal.clear();
    root->visit(renderer, AffineTransform::IDENTITY);
    EXPECT_EQ(journal, std::vector<std::string>({"draw root"}));
}

TEST_F(NodeTest, EnterRunsParentFirstAndExitRunsChildrenLastFirst) {
    std::vector<std::string> journal;
    auto* parent = RecordingNode::create("parent", &journal);
    parent->addChild(RecordingNode::create("first", &journal));
    parent->addChild(RecordingNode::create("second", &journal));
    // The children are added while the parent is off stage, so nothing has been recorded yet; this
    // call enters the whole subtree at once.
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_EQ(journal, std::vector<std::string>({"enter parent", "enter first", "enter second"}));
    journal.clear();
    // Removal cleans up by default. The whole subtree exits before the first cleanup, and cleanup
    // then runs from the parent down, first child first.
    parent->removeFromParent();
    EXPECT_EQ(journal, std::vector<std::string>({"exit second", "exit first", "exit parent", "cleanup parent",
                                                 "cleanup first", "cleanup second"}));
}

TEST_F(NodeTest, AddChildRejectsBadChildrenWithALogLine) {
    testsupport::LogCapture logs;
    Node* parent = Node::create();
    parent->setTag(1);
    Node* other = Node::create();
    other->setTag(2);
    Node* child = Node::create();
    child->setTag(3);
    parent->addChild(child);

    other->addChild(child);  // already has a parent
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    // An assertion, because the next lines read the first entry and would run past an empty list.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.texts()[0].find("tag = 3"), std::string::npos);
    EXPECT_NE(logs.texts()[0].find("tag = 1"), std::string::npos);
    EXPECT_NE(logs.texts()[0].find("tag = 2"), std::string::npos);

    // Each of these three calls is refused with one log line of its own. With the line from the
    // earlier refusal that makes four, and neither child list changes.
    parent->addChild(nullptr);
    parent->addChild(parent);
    child->addChild(parent);  // would make a cycle
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_EQ(logs.lines().size(), 4u);
}

// Both children have the same z and differ only in being known by tag or by name. A failed lookup
// gives null, not an error.
TEST_F(NodeTest, LookupByTagAndNameAndRemoval) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 0, 5);
    parent->addChild(b, 0, "bee");
    EXPECT_EQ(parent->getChildByTag(5), a);
    EXPECT_EQ(parent->getChildByName("bee"), b);
    // The typed form takes the pointer type itself as its argument.
    EXPECT_EQ(parent->getChildByName<Node*>("bee"), b);
    EXPECT_EQ(parent->getChildByName("none"), nullptr);
    EXPECT_EQ(parent->getChildByTag(6), nullptr);
    parent->removeChildByTag(5);
    parent->removeChildByName("bee");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RecursiveFindByNameIsDepthFirstInDrawOrder) {
    // root
    //   back (z 0): panel "panel" { "button" #1, "label" }, then "button" #2
    //   front (z 5, added first): "target" #front
    //   under (z -1, added last): "target" #under
    std::vector<std::string> journal;
    // A recording node so that the root has a type and a name of its own; the typed lookup and the
    // "root" case below depend on that.
    Node* root = RecordingNode::create("root", &journal);
    Node* front = Node::create();
    root->addChild(front, 5, "front");
    Node* frontTarget = Node::create();
    front->addChild(frontTarget, 0, "target");
    Node* back = Node::create();
    root->addChild(back, 0, "back");
    Node* panel = Node::create();
    back->addChild(panel, 0, "panel");
    Node* deepButton = Node::create();
    panel->addChild(deepButton, 0, "button");
    Node* label = Node::create();
    panel->addChild(label, 0, "label");
    Node* shallowButton = Node::create();
    back->addChild(shallowButton, 0, "button");
    Node* under = Node::create();
    // Added last but with the lowest z, so it tells a search in draw order from one in order of
    // addition.
    root->addChild(under, -1, "under");
    Node* underTarget = Node::create();
    under->addChild(underTarget, 0, "target");

    struct Case {
        std::string name;
        Node* found;
    };
    const std::vector<Case> cases = {
        {"panel", panel},
        {"label", label},
        // The first child's whole subtree comes before its next sibling.
        {"button", deepButton},
        // Draw order, not order of addition: z -1 is visited before z 5.
        {"target", underTarget},
        // The node itself is not a match; neither is an empty or unknown name.
        {"root", nullptr},
        {"", nullptr},
        {"none", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(root->findChildByNameRecursive(c.name), c.found) << c.name;

    // Typed lookup: a match of another type is null.
    EXPECT_EQ(root->findChildByNameRecursive<Node*>("label"), label);
    // The name is found but the node is a plain Node, so the caller gets null and not a pointer of
    // the wrong type.
    EXPECT_EQ(root->findChildByNameRecursive<RecordingNode*>("label"), nullptr);
    // Renaming moves the match.
    deepButton->setName("old");
    // With the deep button renamed, the search goes on past the panel's subtree to the second node
    // of that name.
    EXPECT_EQ(root->findChildByNameRecursive("button"), shallowButton);
}

TEST_F(NodeTest, RecursiveFindReachesTheBottomOfADeepTree) {
    Node* root = Node::create();
    Node* parent = root;
    // A single chain without siblings: the only match is 3000 levels down, so the search must go
    // all the way to find it.
    for (int i = 0; i < 3000; ++i) {
        Node* child = Node::create();
        parent->addChild(child);
        parent = child;
    }
    parent->setName("bottom");
    EXPECT_EQ(root->findChildByNameRecursive("bottom"), parent);
}

// Displayed opacity is the product over 255: 128 x 128 / 255 = 64.25, shown as 64. The flag on a
// node decides whether it passes its value to its children, not whether it takes one from its
// parent.
TEST_F(NodeTest, OpacityAndColourCascadeWhenEnabled) {
    struct Case {
        bool cascade;
        int parentOpacity, childOpacity, displayed;
    };
    for (Case c :
         {Case{true, 128, 128, 64}, Case{false, 128, 128, 128}, Case{true, 255, 51, 51}, Case{true, 0, 255, 0}}) {
        SCOPED_TRACE(c.parentOpacity);
        Node* parent = Node::create();
        Node* child = Node::create();
        Node* grandchild = Node::create();
        parent->setCascadeOpacityEnabled(c.cascade);
        // The child passes its value on in every case, so the grandchild, which is never given an
        // opacity, must show the same number as the child.
        child->setCascadeOpacityEnabled(true);
        parent->addChild(child);
        child->addChild(grandchild);
        // Set after the tree is built, so the values have to travel down to nodes that are already
        // attached.
        parent->setOpacity(uint8_t(c.parentOpacity));
        child->setOpacity(uint8_t(c.childOpacity));
        EXPECT_EQ(int(child->getDisplayedOpacity()), c.displayed);
        EXPECT_EQ(int(grandchild->getDisplayedOpacity()), c.displayed);
        // Cascading changes only what is displayed; the child's own value stays as it was set.
        EXPECT_EQ(int(child->getOpacity()), c.childOpacity);
    }
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    // The colour was set while cascading was off. Turning it on must push the existing colour down
    // without another setColor.
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(NodeTest, RemovalWithCleanupStopsSchedulesAndActions) {
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    node->runAction(MoveBy::create(1, Vec2(1, 0)));
    stepFrames(2);
    EXPECT_EQ(ticks, 2);
    // The node is off the scene while frames pass. This reference keeps it alive until it is added
    // again, and the release at the end balances it.
    node->retain();
    // Without cleanup the schedule is only paused. That is why it is still there below and ticks
    // again on return.
    node->removeFromParentAndCleanup(false);
    stepFrames(2);
    EXPECT_EQ(ticks, 2);  // off stage: paused, not forgotten
    EXPECT_TRUE(node->isScheduled("tick"));
    scene->addChild(node);
    stepFrames(1);
    // One tick for the one frame back on stage; the two frames spent away are not made up.
    EXPECT_EQ(ticks, 3);
    // This removal does clean up, so the schedule and the unfinished one second move are both
    // dropped.
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->release();
}

// The parent is going through its children to enter them while one of them changes that same list.
TEST_F(NodeTest, ChildrenChangedDuringEnterAreSafe) {
    // A node that, on entering, removes its next sibling and adds a new one.
    class Meddler : public Node {
    public:
        void onEnter() override {
            Node::onEnter();
            Node* parent = getParent();
            // The meddler is added before the victim, so the victim is taken out before its turn
            // to enter has come.
            if (Node* victim = parent->getChildByName("victim")) victim->removeFromParent();
            parent->addChild(Node::create(), 0, "newcomer");
        }
    };
    Node* parent = Node::create();
    auto* meddler = new Meddler();
    meddler->autorelease();
    parent->addChild(meddler);
    parent->addChild(Node::create(), 0, "victim");
    scene->addChild(parent);
    EXPECT_EQ(parent->getChildByName("victim"), nullptr);
    ASSERT_NE(parent->getChildByName("newcomer"), nullptr);
    // A child added in the middle of the parent's entering must end up on stage like the others.
    EXPECT_TRUE(parent->getChildByName("newcomer")->isRunning());
}

TEST_F(NodeTest, AReleasedTreeIsFreedWhole) {
    // Objects made by the fixture are alive too, so the test compares with this count, not with
    // zero.
    long before = Ref::liveCount();
    {
        Node* root = Node::create();
        for (int i = 0; i < 5; ++i) {
            Node* child = Node::create();
            child->addChild(Node::create());
            root->addChild(child);
        }
        scene->addChild(root);
        // One root, five children and a grandchild under each: 1 + 5 + 5 = 11.
        EXPECT_EQ(Ref::liveCount(), before + 11);
        root->removeFromParent();
    }
    // Nodes from create are still held for the current frame after they leave the tree. Stepping
    // one frame lets those references go, and only then can the count fall back.
    stepFrames(1);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(NodeTest, SettersThatChangeNothingKeepTheTransform) {
    Node* node = Node::create();
    node->setPosition(3, 4);
    // A copy, so that later setters can't change what is being compared.
    AffineTransform t = node->getNodeToParentTransform();
    node->setPosition(3, 4);
    // A new node has scale 1 already, so this call, like the repeated position, must leave the
    // transform equal. The setScaleY after it shows that a real change does get through.
    node->setScale(1);
    EXPECT_TRUE(affineEqual(t, node->getNodeToParentTransform()));
    node->setScaleY(2);
    EXPECT_FALSE(affineEqual(t, node->getNodeToParentTransform()));
}

}  // namespace
