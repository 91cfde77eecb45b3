/*
 * Feeds made-up touches into the director's event dispatcher and checks which listeners hear each
 * phase and in what order. Listeners built by the fixture append a line to a shared journal from
 * every callback, a test injects BEGAN, MOVED, ENDED or CANCELLED, and the journal is compared
 * with the expected sequence. Later tests cover listener lifetime: removal with a node, removal
 * during a callback, registration again, and the cost of freeing many at once. Frames are stepped
 * before listener counts are compared after a removal.
 */
#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/node/Layer.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;
using Code = EventTouch::EventCode;

namespace {

// The callbacks made here hold a pointer to the fixture, while the dispatcher is reached through
// the director. Listeners tied to a node leave with that node; those of fixed priority have no
// node, so the tests that add them remove them by hand.
class EventDispatcherTest : public CoreFixture {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // A listener on a new child of the scene that logs "<name> began/moved/ended/cancelled".
    EventListenerTouchOneByOne* listen(const std::string& name, int z, bool claims, bool swallow) {
        Node* node = Node::create();
        node->setName(name);
        scene->addChild(node, z);
        return listenOn(node, name, claims, swallow);
    }

    // With a null node the listener is returned unregistered, and the caller has to add it with a
    // fixed priority before it hears anything.
    EventListenerTouchOneByOne* listenOn(Node* node, const std::string& name, bool claims, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The returned value is the claim on the touch: a listener that answers false hears BEGAN
        // and none of the later phases.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            journal.push_back(name + " began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back(name + " cancelled"); };
        if (node) {
            dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        }
        return l;
    }

    // A full touch that moves by one point: the default goes down at (10, 10), then moves to and
    // ends at (11, 11).
    void tap(Vec2 p = Vec2(10, 10)) {
        dispatcher()->injectTouch(Code::BEGAN, p);
        dispatcher()->injectTouch(Code::MOVED, p + Vec2(1, 1));
        dispatcher()->injectTouch(Code::ENDED, p + Vec2(1, 1));
    }

    // What was heard, oldest first. Tests that tap several times clear it in between, so each
    // comparison sees one tap only.
    std::vector<std::string> journal;
};

TEST_F(EventDispatcherTest, PriorityAndSwallowingBetweenTwoListenersAndADisabledOne) {
    struct Case {
        std::string name;
        bool frontSwallows, frontClaims, frontEnabled;
        std::vector<std::string> expected;
    };
    // Swallowing counts only together with a claim: in "front declines" the front listener is set
    // to swallow, yet the back one still gets the whole touch. When both claim, each phase goes to
    // front and then back before the next phase starts.
    const std::vector<Case> cases = {
        {"front claims and swallows", true, true, true, {"front began", "front moved", "front ended"}},
        {"front claims without swallowing",
         false,
         true,
         true,
         {"front began", "back began", "front moved", "back moved", "front ended", "back ended"}},
        {"front declines", true, false, true, {"front began", "back began", "back moved", "back ended"}},
        {"front disabled", true, true, false, {"back began", "back moved", "back ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // Added front first, so the order comes from the scene graph and not from registration.
        EventListenerTouchOneByOne* front = listen("front", 2, c.frontClaims, c.frontSwallows);
        // Switched off after registration, so the listener is still held by the dispatcher and has
        // to be passed over at dispatch.
        front->setEnabled(c.frontEnabled);
        listen("back", 1, true, true);
        tap();
        EXPECT_EQ(journal, c.expected);
        // Takes this case's two nodes off the scene; otherwise their listeners would also hear the
        // next case's tap.
        scene->removeAllChildren();
    }
}

TEST_F(EventDispatcherTest, FrontMostFollowsDrawingOrderAcrossTheTree) {
    // Drawing order: behind (z -1 under top), top, top's child; other (z 1) is drawn last.
    Node* top = Node::create();
    scene->addChild(top, 0);
    Node* behind = Node::create();
    top->addChild(behind, -1);
    Node* child = Node::create();
    top->addChild(child, 0);
    Node* other = Node::create();
    scene->addChild(other, 1);
    // Registered in neither drawing order nor its reverse, and none claims, so all four hear BEGAN
    // and the journal shows the order the dispatcher worked out itself.
    listenOn(behind, "behind", false, false);
    listenOn(child, "child", false, false);
    listenOn(top, "top", false, false);
    listenOn(other, "other", false, false);
    dispatcher()->injectTouch(Code::BEGAN, Vec2(0, 0));
    EXPECT_EQ(journal, std::vector<std::string>({"other began", "child began", "top began", "behind began"}));
}

TEST_F(EventDispatcherTest, FixedPrioritiesSurroundTheSceneGraph) {
    listen("graph", 0, false, false);
    auto* late = listenOn(nullptr, "fixed+5", false, false);
    auto* early = listenOn(nullptr, "fixed-5", false, false);
    auto* earlier = listenOn(nullptr, "fixed-9", false, false);
    // Lower numbers come first: -9, then -5, then the scene graph listeners, then 5. They are
    // added in the order 5, -5, -9, so registration order cannot give the expected result.
    dispatcher()->addEventListenerWithFixedPriority(late, 5);
    dispatcher()->addEventListenerWithFixedPriority(early, -5);
    dispatcher()->addEventListenerWithFixedPriority(earlier, -9);
    dispatcher()->injectTouch(Code::BEGAN, Vec2(0, 0));
    EXPECT_EQ(journal, std::vector<std::string>({"fixed-9 began", "fixed-5 began", "graph began", "fixed+5 began"}));
    for (auto* l : {late, early, earlier}) dispatcher()->removeEventListener(l);
}

// One node has no parent, the other sits in a scene that is not the running one. Both listeners
// would claim and swallow, so a touch reaching either would show in the journal.
TEST_F(EventDispatcherTest, NodesOffStageOrOutsideTheRunningSceneHearNothing) {
    Node* loose = Node::create();
    listenOn(loose, "loose", true, true);
    Scene* elsewhere = Scene::create();
    Node* inOther = Node::create();
    elsewhere->addChild(inOther);
    listenOn(inOther, "elsewhere", true, true);
    tap();
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventDispatcherTest, ListenersGoAwayWithTheirNode) {
    // The test compares against this starting count, so listeners already held do not matter.
    size_t before = dispatcher()->getListenerCount();
    listen("gone", 0, true, true);
    EXPECT_EQ(dispatcher()->getListenerCount(), before + 1);
    scene->removeAllChildren();
    stepFrames(1);
    EXPECT_EQ(dispatcher()->getListenerCount(), before);
    tap();
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventDispatcherTest, RemovingAListenerFromItsOwnCallbackIsSafe) {
    EventListenerTouchOneByOne* self = listen("self", 2, true, false);
    listen("next", 1, true, true);
    // Replaces the logging callback. The listener removes itself and still returns true, and the
    // expected journal shows that this claim brings it no later phases while the next listener
    // gets its full touch. Nothing captured is used after the removal, because the listener may be
    // gone by then, and this closure with it.
    self->onTouchBegan = [this, self](Touch*, Event*) {
        journal.push_back("self began");
        dispatcher()->removeEventListener(self);
        return true;
    };
    tap();
    EXPECT_EQ(journal, std::vector<std::string>({"self began", "next began", "next moved", "next ended"}));
}

TEST_F(EventDispatcherTest, TouchCarriesItsLocations) {
    Vec2 start, previous, location;
    auto* l = listen("probe", 0, true, true);
    // Overwritten on each move, so the checks below see the second one: the start stays at (100,
    // 200) while the previous location is that of the first move, (110, 190).
    l->onTouchMoved = [&](Touch* t, Event* e) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
        EXPECT_EQ(e->getCurrentTarget(), scene->getChildByName("probe"));
    };
    dispatcher()->injectTouch(Code::BEGAN, Vec2(100, 200));
    dispatcher()->injectTouch(Code::MOVED, Vec2(110, 190));
    dispatcher()->injectTouch(Code::MOVED, Vec2(130, 180));
    EXPECT_EQ(start, Vec2(100, 200));
    EXPECT_EQ(previous, Vec2(110, 190));
    EXPECT_EQ(location, Vec2(130, 180));
    // Closes the touch, so that the MOVED and ENDED below belong to none.
    dispatcher()->injectTouch(Code::CANCELLED, Vec2(130, 180));
    // Phases of a touch that never began are ignored.
    journal.clear();
    dispatcher()->injectTouch(Code::MOVED, Vec2(1, 1));
    dispatcher()->injectTouch(Code::ENDED, Vec2(1, 1));
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventDispatcherTest, SwitchedOffDispatcherDropsTouches) {
    listen("l", 0, true, true);
    dispatcher()->injectTouch(Code::BEGAN, Vec2(1, 1));
    dispatcher()->setEnabled(false);
    dispatcher()->injectTouch(Code::ENDED, Vec2(1, 1));
    dispatcher()->setEnabled(true);
    // The touch was claimed before the switch-off, but this second ENDED is not delivered either:
    // switching the dispatcher on again does not resume it.
    dispatcher()->injectTouch(Code::ENDED, Vec2(1, 1));
    EXPECT_EQ(journal, std::vector<std::string>({"l began"}));
}

// A layer that takes touches inside its content only.
class TouchLayer : public Layer {
public:
    // The journal is not owned and must outlive the layer. The layer is returned autoreleased, so
    // it lasts only if something such as a parent node retains it.
    static TouchLayer* create(std::vector<std::string>* journal, const std::string& name) {
        auto* layer = new TouchLayer();
        layer->init();
        layer->_journal = journal;
        layer->setName(name);
        layer->autorelease();
        return layer;
    }
    // The touch is brought into the layer's own space before the test against its content size:
    // for a 100 by 100 layer at the origin, (50, 50) is taken and (500, 500) is passed on. The
    // result is the claim.
    bool onTouchBegan(Touch* touch, Event*) override {
        Vec2 p = convertToNodeSpace(touch->getLocation());
        bool inside = Rect(Vec2::ZERO, getContentSize()).containsPoint(p);
        _journal->push_back(getName() + (inside ? " took" : " passed"));
        return inside;
    }
    // Moves are not logged, so a tap that is taken leaves two entries, "took" and "ended".
    void onTouchEnded(Touch*, Event*) override { _journal->push_back(getName() + " ended"); }

private:
    std::vector<std::string>* _journal = nullptr;
};

TEST_F(EventDispatcherTest, LayerTouchModeSwallowsWhatItTakes) {
    TouchLayer* back = TouchLayer::create(&journal, "back");
    TouchLayer* front = TouchLayer::create(&journal, "front");
    front->setContentSize(Size(100, 100));
    scene->addChild(back);
    // Both have the same z, so the one added later is in front.
    scene->addChild(front);
    back->setTouchEnabled(true);
    front->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    front->setTouchEnabled(true);
    EXPECT_TRUE(front->isTouchEnabled());
    // Nothing above set this: a layer touched one by one swallows by default.
    EXPECT_TRUE(front->isSwallowsTouches());

    tap(Vec2(50, 50));
    EXPECT_EQ(journal, std::vector<std::string>({"front took", "front ended"}));
    journal.clear();
    tap(Vec2(500, 500));
    EXPECT_EQ(journal, std::vector<std::string>({"front passed", "back took", "back ended"}));
    journal.clear();
    // Changed while touch is enabled, and it holds from the next tap on without enabling again.
    front->setSwallowsTouches(false);
    tap(Vec2(50, 50));
    EXPECT_EQ(journal, std::vector<std::string>({"front took", "back took", "front ended", "back ended"}));
    journal.clear();
    front->setTouchEnabled(false);
    tap(Vec2(50, 50));
    EXPECT_EQ(journal, std::vector<std::string>({"back took", "back ended"}));
}

}  // namespace

// Listeners of one node, and of one fixed priority, keep their order of registration through
// removals in between: a listener registered again comes last.
TEST_F(EventDispatcherTest, RegistrationOrderSurvivesRemovals) {
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<EventListenerTouchOneByOne*> own, fixed;
    for (const char* name : {"a1", "a2", "a3", "a4"}) own.push_back(listenOn(node, name, true, false));
    for (const char* name : {"f1", "f2", "f3"}) {
        fixed.push_back(listenOn(nullptr, name, true, false));
        dispatcher()->addEventListenerWithFixedPriority(fixed.back(), 3);
    }
    // Keeps the two listeners alive between removal and the second registration, since the
    // dispatcher may hold the last reference. The releases after that registration balance this.
    own[1]->retain();
    fixed[0]->retain();
    // Of a1 to a4, a2 and a4 go and only a2 comes back, which gives a1, a3, a2. Among the fixed
    // ones f1 goes and returns, which gives f2, f3, f1.
    dispatcher()->removeEventListener(own[1]);
    dispatcher()->removeEventListener(own[3]);
    dispatcher()->removeEventListener(fixed[0]);
    dispatcher()->addEventListenerWithSceneGraphPriority(own[1], node);
    dispatcher()->addEventListenerWithFixedPriority(fixed[0], 3);
    own[1]->release();
    fixed[0]->release();
    dispatcher()->injectTouch(Code::BEGAN, Vec2(0, 0));
    EXPECT_EQ(journal,
              std::vector<std::string>({"a1 began", "a3 began", "a2 began", "f2 began", "f3 began", "f1 began"}));
    for (auto* l : fixed) dispatcher()->removeEventListener(l);
}

// Freeing nodes costs what their listeners are, not what the dispatcher holds: the work of
// freeing 10,000 nodes with a listener each is ten times that of 1,000, beside as many
// listeners that stay.
TEST_F(EventDispatcherTest, FreeingNodesWithListenersIsLinear) {
    // Returns how far the dispatcher's removal counter rises while n listeners are freed and n
    // others stay. The two groups are registered alternately, so those leaving are not one
    // contiguous run.
    auto workToFree = [this](int n) {
        Node* staying = Node::create();
        Node* leaving = Node::create();
        scene->addChild(staying);
        scene->addChild(leaving);
        for (int i = 0; i < n; ++i) {
            for (Node* parent : {staying, leaving}) {
                Node* child = Node::create();
                parent->addChild(child);
                dispatcher()->addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne::create(), child);
            }
        }
        // Lets the additions settle, so that only the removal falls between the two readings.
        stepFrames(1);
        const size_t held = dispatcher()->getListenerCount();
        const size_t before = dispatcher()->getRemovalWork();
        scene->removeChild(leaving);
        stepFrames(1);
        const size_t work = dispatcher()->getRemovalWork() - before;
        EXPECT_EQ(dispatcher()->getListenerCount(), held - size_t(n));
        // Done after the measurement, so the larger run does not start with this run's listeners
        // still held.
        scene->removeChild(staying);
        stepFrames(1);
        return work;
    };
    const size_t small = workToFree(1000), large = workToFree(10000);
    // At least one unit per listener, so a counter that never moves cannot pass.
    EXPECT_GE(small, 1000u);
    EXPECT_LE(large, 3u * 10000u) << "a few entries per listener freed";
    // Ten times the nodes may cost eleven times the work: a small run of 1,000 units allows
    // 11,000. Scanning all held listeners for each one freed would grow about a hundredfold.
    EXPECT_LE(large, 11 * small) << "linear: " << small << " then " << large;
}
