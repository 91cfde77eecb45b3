/*
 * Steps the director frame by frame and checks when scenes are entered, left, drawn, updated and
 * destroyed. A test wraps a probe layer in a scene, hands it to replaceScene() and calls
 * stepFrames(), because the switch waits for the next frame. It then reads the layer's counters,
 * pixels of the view's frame or the number of live Ref objects. The design area is 720x1280 and
 * the frame 72x128, so one pixel spans 10 design units each way. A running frame advances time by
 * 1/24 second, which turns durations into frame counts.
 */
#include <string>
#include <vector>

#include "engine/app/GLView.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Layer.h"
#include "engine/node/TransitionFade.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;

namespace {

// Counts its lifecycle calls and its destruction; fills its content with a colour when drawn.
class ProbeLayer : public Layer {
public:
    // Counts instead of flags, so a hook that runs twice shows as 2 where a test expects 1.
    struct Counts {
        int enter = 0, enterDone = 0, exitStart = 0, exit = 0, cleanup = 0, destroyed = 0;
    };
    // The counters are attached after init(), so init() must not reach an overridden hook: it
    // would go through a null pointer. `counts` stays the caller's and must outlive the layer,
    // whose destructor still writes to it. The layer is autoreleased, so it needs a parent before
    // the pool is drained.
    static ProbeLayer* create(Counts* counts, Color4B fill = Color4B::TRANSPARENT_BLACK) {
        auto* layer = new ProbeLayer();
        layer->init();
        layer->_counts = counts;
        layer->_fill = fill;
        layer->autorelease();
        return layer;
    }
    void onEnter() override {
        ++_counts->enter;
        Layer::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        ++_counts->enterDone;
        Layer::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        ++_counts->exitStart;
        Layer::onExitTransitionDidStart();
    }
    void onExit() override {
        ++_counts->exit;
        Layer::onExit();
    }
    void cleanup() override {
        ++_counts->cleanup;
        Layer::cleanup();
    }
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        renderer.fillRect(transform, Rect(Vec2::ZERO, getContentSize()), Color4F(_fill));
    }
    // The same rectangle that draw() fills; the two have to change together.
    engine::DrawnBounds getOwnDrawnBounds() const override {
        return engine::DrawnBounds::of(Rect(Vec2::ZERO, getContentSize()));
    }

private:
    // Private, so a layer can't live on the stack or be deleted by a test; it goes with its last
    // reference.
    ~ProbeLayer() override { ++_counts->destroyed; }
    Counts* _counts = nullptr;
    Color4B _fill;
};

// The scene's child list is what keeps the autoreleased layer alive from one frame to the next.
Scene* sceneWith(ProbeLayer* layer) {
    Scene* s = Scene::create();
    s->addChild(layer);
    return s;
}

// Pixels read as 0xAARRGGBB, and y counts down from the top row, opposite to design coordinates.
uint32_t framePixel(int x, int y) { return Director::getInstance()->getOpenGLView()->getFrame().pixel(x, y); }

// The counters live in the fixture: layers still running at the end are destroyed in TearDown.
class SceneTest : public CoreFixture {
protected:
    ProbeLayer::Counts a, b, counts;
};

TEST_F(SceneTest, ReplacementTakesEffectAtTheNextFrameAndReleasesTheOldTree) {
    long before = Ref::liveCount();
    Director* director = Director::getInstance();
    Scene* first = sceneWith(ProbeLayer::create(&a));
    director->replaceScene(first);
    // Gives the old tree a third level, so a grandchild left alive would show in the live count at
    // the end.
    for (int i = 0; i < 5; ++i) first->getChildren()[0]->addChild(Node::create());
    stepFrames(1);
    ASSERT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(a.enter, 1);
    EXPECT_EQ(a.enterDone, 1);

    Scene* second = sceneWith(ProbeLayer::create(&b));
    director->replaceScene(second);
    // Nothing happens before the next frame.
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(a.exit, 0);
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_EQ(a.exitStart, 1);
    EXPECT_EQ(a.exit, 1);
    EXPECT_EQ(a.cleanup, 1);
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_EQ(b.enter, 1);
    // Only the second scene and its layer are left of what this test made (the fixture's
    // own scene is gone too).
    EXPECT_EQ(Ref::liveCount(), before - 1 + 2);
}

// The scene asked for first is never entered, yet it is still released, once.
TEST_F(SceneTest, TheLastSceneAskedForInAFrameWins) {
    Director* director = Director::getInstance();
    director->replaceScene(sceneWith(ProbeLayer::create(&a)));
    Scene* wanted = sceneWith(ProbeLayer::create(&b));
    director->replaceScene(wanted);
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), wanted);
    EXPECT_EQ(a.enter, 0);
    EXPECT_EQ(a.destroyed, 1);
}

// The fade lasts 1 second, or 24 frames: the first half covers the old scene with black, the
// second half uncovers the new one.
TEST_F(SceneTest, FadeTransitionCoversTheOldSceneThenShowsTheNewOne) {
    Director* director = Director::getInstance();
    director->replaceScene(sceneWith(ProbeLayer::create(&a, Color4B::RED)));
    stepFrames(1);
    EXPECT_EQ(framePixel(36, 64), 0xffff0000u);

    Scene* target = sceneWith(ProbeLayer::create(&b, Color4B::GREEN));
    director->replaceScene(TransitionFade::create(1.0f, target));
    stepFrames(1);
    // During the fade the transition itself is the running scene. The old scene has been told that
    // its exit began but has not exited; the new one has entered but still waits for its
    // "transition finished" call.
    EXPECT_NE(dynamic_cast<TransitionScene*>(director->getRunningScene()), nullptr);
    EXPECT_EQ(a.exitStart, 1);
    EXPECT_EQ(a.exit, 0);
    EXPECT_EQ(b.enter, 1);
    EXPECT_EQ(b.enterDone, 0);

    stepFrames(11);  // half way: fully covered
    EXPECT_EQ(framePixel(36, 64), 0xff000000u);
    // About frame 18 of 24: the cover lifts from frame 12 to 24, so it is half gone and green is
    // near 128. The limits 64 and 192 leave room for a frame of difference.
    stepFrames(6);  // a quarter from the end: the new scene shows through the lifting cover
    uint32_t p = framePixel(36, 64);
    EXPECT_EQ(p >> 16 & 0xff, 0u);
    EXPECT_GT(p >> 8 & 0xff, 64u);
    EXPECT_LT(p >> 8 & 0xff, 192u);

    // 26 frames in all, just past the 24 of the fade, so the switch to the target has happened.
    stepFrames(8);
    EXPECT_EQ(director->getRunningScene(), target);
    EXPECT_EQ(framePixel(36, 64), 0xff00ff00u);
    EXPECT_EQ(a.exit, 1);
    EXPECT_EQ(a.cleanup, 1);
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_EQ(b.enter, 1);  // entered once, when the transition began
    EXPECT_EQ(b.enterDone, 1);
    EXPECT_EQ(b.exit, 0);
}

// Interrupts the fade after 6 of its 24 frames, while both of its scenes are entered. Each must
// exit and be destroyed exactly once, and event dispatch must be on afterwards.
TEST_F(SceneTest, ASceneReplacingARunningTransitionEndsBothOthers) {
    ProbeLayer::Counts c;
    Director* director = Director::getInstance();
    director->replaceScene(sceneWith(ProbeLayer::create(&a)));
    stepFrames(1);
    director->replaceScene(TransitionFade::create(1.0f, sceneWith(ProbeLayer::create(&b))));
    stepFrames(6);
    Scene* last = sceneWith(ProbeLayer::create(&c));
    director->replaceScene(last);
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), last);
    for (const ProbeLayer::Counts* gone : {&a, &b}) {
        EXPECT_EQ(gone->enter, 1);
        EXPECT_EQ(gone->exit, 1);
        EXPECT_EQ(gone->destroyed, 1);
    }
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    // `c` is local, unlike the fixture's counters, so the last layer has to be destroyed before
    // this function returns.
    director->end();
    EXPECT_EQ(c.destroyed, 1);
}

TEST_F(SceneTest, TheFrameIsTheDesignAreaAtExactFit) {
    Director* director = Director::getInstance();
    EXPECT_EQ(director->getVisibleSize(), Size(720, 1280));
    EXPECT_EQ(director->getWinSize(), Size(720, 1280));
    EXPECT_EQ(director->getWinSizeInPixels(), Size(72, 128));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
    EXPECT_EQ(scene->getContentSize(), Size(720, 1280));

    ProbeLayer* layer = ProbeLayer::create(&counts, Color4B::BLUE);
    layer->setContentSize(Size(360, 640));  // the bottom-left quarter
    scene->addChild(layer);
    stepFrames(1);
    // Pixel (10, 100) is design point (100, 280), inside the 360x640 layer. The next two fall
    // outside it: (50, 100) has x 500, and (10, 20) has y 1080.
    EXPECT_EQ(framePixel(10, 100), 0xff0000ffu);  // rows counted from the top
    EXPECT_EQ(framePixel(50, 100), 0xff000000u);
    EXPECT_EQ(framePixel(10, 20), 0xff000000u);

    // A frame point maps back to design points.
    Vec2 design = director->getOpenGLView()->convertFramePointToDesign(Vec2(36, 128));
    EXPECT_FLOAT_EQ(design.x, 360);
    EXPECT_FLOAT_EQ(design.y, 0);
}

// While stopped, stepping neither runs callbacks nor counts frames. The pause must not arrive
// later as one large time step either.
TEST_F(SceneTest, StoppedFrameLoopRunsNothingAndDoesNotCountThePause) {
    Director* director = Director::getInstance();
    float total = 0;
    int calls = 0;
    scene->schedule(
        [&](float dt) {
            total += dt;
            ++calls;
        },
        "clock");
    stepFrames(24);
    EXPECT_EQ(calls, 24);
    EXPECT_NEAR(total, 1.0f, 1e-4);
    director->stopAnimation();
    unsigned long long frames = director->getTotalFrames();
    stepFrames(48);
    EXPECT_EQ(calls, 24);
    EXPECT_EQ(director->getTotalFrames(), frames);
    director->startAnimation();
    stepFrames(24);
    // 24 frames ran after the restart, but the first adds 0, which leaves 23 steps of 1/24.
    EXPECT_NEAR(total, 1.0f + 23.0f / 24.0f, 1e-4);  // the first frame back has no elapsed time
}

// Each piece of work notes its turn, and the running scene at that moment tells whether the switch
// had already happened. Posted work sees the old scene, the update sees the new one, and the
// after-draw work queued by the posted function still runs in that same frame.
TEST_F(SceneTest, FrameOrderPostedWorkSwitchUpdateDrawAfterDrawDrain) {
    Director* director = Director::getInstance();
    std::vector<std::string> order;
    Scene* next = sceneWith(ProbeLayer::create(&counts));
    next->schedule([&](float) { order.push_back(director->getRunningScene() == next ? "update on new" : "update"); },
                   "u");
    director->replaceScene(next);
    director->getScheduler()->performFunctionInEngineThread([&] {
        order.push_back(director->getRunningScene() == next ? "posted after switch" : "posted before switch");
        director->runAfterDraw([&] { order.push_back("after draw"); });
    });
    Node* floating = Node::create();
    // Taken after the node is created, so the node is included. The check is only "less than"
    // because the replaced scene is released in the same frame.
    long live = Ref::liveCount();
    (void)floating;
    stepFrames(1);
    EXPECT_EQ(order, std::vector<std::string>({"posted before switch", "update on new", "after draw"}));
    EXPECT_LT(Ref::liveCount(), live);  // the unowned node was drained with the pool
    stepFrames(1);
    // Three entries from the first frame plus one update from the second.
    EXPECT_EQ(order.size(), 4u);  // after-draw work runs once
}

// No frame is stepped after end(): exit, cleanup and destruction are complete when it returns.
TEST_F(SceneTest, EndingTheDirectorReleasesEverything) {
    Director::getInstance()->replaceScene(sceneWith(ProbeLayer::create(&counts)));
    stepFrames(1);
    Director::getInstance()->end();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(counts.exit, 1);
    EXPECT_EQ(counts.cleanup, 1);
    EXPECT_EQ(counts.destroyed, 1);
}

}  // namespace
