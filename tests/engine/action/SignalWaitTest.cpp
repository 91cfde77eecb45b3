#include <functional>
#include <string>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/MoveBy.h"
#include "engine/action/Sequence.h"
#include "engine/action/SignalWait.h"
#include "engine/action/Spawn.h"
#include "engine/base/WeakRef.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;

namespace {

// Positions come from float progress fractions.
constexpr float kPoints = 1e-4f;

class SignalWaitTest : public CoreFixture {
protected:
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
    // The wait may be gone by the time the signal comes: it is reached through a weak reference.
    static void signal(const WeakRef<SignalWait>& wait) {
        if (SignalWait* w = wait.get()) w->signal();
    }
};

TEST_F(SignalWaitTest, ASignalAfterTwoSecondsMovesTheSequenceOnWithoutHurryingOtherActions) {
    // A waits (at most 5 s) for the signal, then moves 24 points in 1 s; B moves 240 points in
    // 10 s, one point a frame.
    Node* a = addNode();
    Node* b = addNode();
    SignalWait* wait = SignalWait::create(5);
    WeakRef<SignalWait> weak(wait);
    a->runAction(Sequence::create(wait, MoveBy::create(1, Vec2(24, 0))));
    b->runAction(MoveBy::create(10, Vec2(240, 0)));

    stepFrames(48);  // 2 s
    EXPECT_NEAR(a->getPositionX(), 0, kPoints);
    EXPECT_NEAR(b->getPositionX(), 48, kPoints);
    signal(weak);

    // The move begins with the very next frame and gets exactly that frame's time.
    stepFrames(1);
    EXPECT_NEAR(a->getPositionX(), 1, kPoints);
    EXPECT_NEAR(b->getPositionX(), 49, kPoints);
    stepFrames(22);
    EXPECT_NEAR(a->getPositionX(), 23, kPoints);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    // 3 s: the sequence is over, 2 s earlier than its time-out would have allowed.
    stepFrames(1);
    EXPECT_NEAR(a->getPositionX(), 24, kPoints);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(b->getPositionX(), 72, kPoints);
    EXPECT_EQ(weak.get(), nullptr);  // the finished sequence let go of it
    signal(weak);                    // a late signal reaches nothing
}

TEST_F(SignalWaitTest, EndsOfSequencesAndSpawnsHoldingAWait) {
    struct Case {
        std::string name;
        float maxWait;
        // After how many frames the test signals (0: before the action runs; -1: never).
        int signalAfter;
        std::function<FiniteTimeAction*(SignalWait*)> make;
        int endFrame;  // the frame in which the action ends
    };
    auto alone = [](SignalWait* w) -> FiniteTimeAction* { return w; };
    const std::vector<Case> cases = {
        {"no signal: the time-out", 2, -1, alone, 48},
        {"signalled before it starts", 2, 0, alone, 1},
        {"signalled after 1 s", 10, 24, alone, 25},
        {"a signal after the time-out changes nothing", 1, 30, alone, 24},
        {"spawn with a shorter move ends at the signal", 10, 24,
         [](SignalWait* w) { return Spawn::create(w, MoveBy::create(0.5f, Vec2(5, 0))); }, 25},
        {"spawn with a longer move ends with the move", 10, 24,
         [](SignalWait* w) { return Spawn::create(w, MoveBy::create(3, Vec2(5, 0))); }, 72},
        // The wait starts at 0.5 s and has waited 0.5 s at the signal: what follows it starts at
        // 1 s and ends at 1.5 s.
        {"nested sequences", 10, 24,
         [](SignalWait* w) {
             return Sequence::create(DelayTime::create(0.5f), Sequence::create(w, DelayTime::create(0.5f)));
         },
         36},
        {"spawn in a sequence in a spawn", 10, 24,
         [](SignalWait* w) {
             return Spawn::create(Sequence::create(Spawn::create(w, DelayTime::create(0.25f)), DelayTime::create(0.5f)),
                                  DelayTime::create(1));
         },
         36},
        // Signalled by an action earlier in the same step: the wait ends where the step began.
        {"signalled from inside the same step", 10, -1,
         [](SignalWait* w) {
             WeakRef<SignalWait> weak(w);
             return Spawn::create(Sequence::create(DelayTime::create(1), CallFunc::create([weak] { signal(weak); })),
                                  w);
         },
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        SignalWait* wait = SignalWait::create(c.maxWait);
        WeakRef<SignalWait> weak(wait);
        if (c.signalAfter == 0) wait->signal();
        int frame = 0, endedIn = -1;
        node->runAction(Sequence::create(c.make(wait), CallFunc::create([&] { endedIn = frame; })));
        while (endedIn < 0 && frame < 400) {
            ++frame;
            stepFrames(1);
            if (frame == c.signalAfter) signal(weak);
        }
        EXPECT_EQ(endedIn, c.endFrame);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }
}

TEST_F(SignalWaitTest, ABigStepAfterTheSignalGoesOnToTheNextMember) {
    Node* a = addNode();
    Node* b = addNode();
    SignalWait* wait = SignalWait::create(5);
    WeakRef<SignalWait> weak(wait);
    a->runAction(Sequence::create(wait, MoveBy::create(1, Vec2(24, 0))));
    b->runAction(MoveBy::create(10, Vec2(240, 0)));
    stepFrames(48);
    signal(weak);
    Director::getInstance()->getActionManager()->update(0.5f);
    EXPECT_NEAR(a->getPositionX(), 12, kPoints);
    EXPECT_NEAR(b->getPositionX(), 60, kPoints);
}

TEST_F(SignalWaitTest, TheSignalStaysForARestart) {
    Node* node = addNode();
    SignalWait* wait = SignalWait::create(3);
    wait->retain();
    EXPECT_FALSE(wait->isSignalled());
    node->runAction(wait);
    stepFrames(24);
    wait->signal();
    EXPECT_TRUE(wait->isSignalled());
    EXPECT_FLOAT_EQ(wait->getDuration(), 1);
    EXPECT_FLOAT_EQ(wait->getMaxDuration(), 3);
    stepFrames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Run again: the signal has come already.
    node->runAction(wait);
    stepFrames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    wait->release();
}

}  // namespace
