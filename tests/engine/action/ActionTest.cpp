/*
 * Runs actions on nodes of a live scene and checks how long they take, what they leave behind and
 * how they are stopped. Two tables cover durations, end states and halfway values: a factory makes
 * the action, a fresh node runs it, and the node is read after a counted number of frames of 1/24
 * s. Other tests call the action manager's update directly, which lets one large step cross
 * several members of a sequence. The rest deals with tags, nodes off stage, removal and null
 * members. An action advances only while its node is on stage, so addNode attaches the node before
 * anything runs.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/FadeTo.h"
#include "engine/action/JumpBy.h"
#include "engine/action/JumpTo.h"
#include "engine/action/MoveBy.h"
#include "engine/action/MoveTo.h"
#include "engine/action/Repeat.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/action/RotateTo.h"
#include "engine/action/ScaleBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;

namespace {

// Serves both as the state a node starts in and as the state expected at the end, so a case lists
// only what changes. The position is not the origin, which makes a "by" action end elsewhere than
// a "to" action with the same vector.
struct EndState {
    Vec2 position{100, 100};
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int opacity = 255;
};

// One row of the timing table. make is a factory so that the action is created only when its turn
// comes. frames is duration times 24: 0.75 s gives 18.
struct TimingCase {
    std::string name;
    std::function<FiniteTimeAction*()> make;
    float duration;  // seconds
    int frames;      // frames of 1/24 s until the action is done
    EndState end;
    EndState start;
};

class ActionTest : public CoreFixture {
protected:
    // Puts a node in the given state on the scene, where its actions can run. The opacity is
    // narrowed to a byte, so it must lie between 0 and 255.
    Node* addNode(const EndState& start = {}) {
        Node* node = Node::create();
        node->setPosition(start.position);
        node->setScale(start.scaleX, start.scaleY);
        node->setRotation(start.rotation);
        node->setOpacity(uint8_t(start.opacity));
        scene->addChild(node);
        return node;
    }

    // Steps until the node has no running action; answers the number of frames it took.
    static int framesUntilDone(Node* node, int limit = 10000) {
        int frames = 0;
        // The limit ends the loop for an action that does not finish; the answer is then the limit
        // itself, which no expected count equals.
        while (node->getNumberOfRunningActions() > 0 && frames < limit) {
            stepFrames(1);
            ++frames;
        }
        return frames;
    }
};

EndState faded(int opacity) {
    EndState s;
    s.opacity = opacity;
    return s;
}

TEST_F(ActionTest, TimingsAndEndStates) {
    EndState transparent = faded(0);
    // The axes start unequal, so scaling by 2 has to multiply each one on its own: 1.5 becomes 3
    // and 0.5 becomes 1.
    EndState scaled;
    scaled.scaleX = 1.5f;
    scaled.scaleY = 0.5f;
    const std::vector<TimingCase> cases = {
        {"move by", [] { return MoveBy::create(0.5f, Vec2(50, -20)); }, 0.5f, 12, {{150, 80}}, {}},
        {"move to", [] { return MoveTo::create(1, Vec2(0, 0)); }, 1, 24, {{0, 0}}, {}},
        {"scale to", [] { return ScaleTo::create(0.5f, 2, 3); }, 0.5f, 12, {{100, 100}, 2, 3}, {}},
        {"scale by", [] { return ScaleBy::create(0.25f, 2); }, 0.25f, 6, {{100, 100}, 3, 1}, scaled},
        {"rotate to", [] { return RotateTo::create(0.5f, 90); }, 0.5f, 12, {{100, 100}, 1, 1, 90}, {}},
        {"rotate to the long angle", [] { return RotateTo::create(0.5f, 270); }, 0.5f, 12, {{100, 100}, 1, 1, 270}, {}},
        {"rotate by", [] { return RotateBy::create(1, -30); }, 1, 24, {{100, 100}, 1, 1, -30}, {}},
        {"jump by", [] { return JumpBy::create(1, Vec2(100, 0), 50, 2); }, 1, 24, {{200, 100}}, {}},
        {"jump to", [] { return JumpTo::create(0.5f, Vec2(10, 20), 80, 1); }, 0.5f, 12, {{10, 20}}, {}},
        {"fade out", [] { return FadeOut::create(0.5f); }, 0.5f, 12, transparent, {}},
        {"fade in", [] { return FadeIn::create(0.5f); }, 0.5f, 12, {}, transparent},
        {"fade to", [] { return FadeTo::create(0.5f, 128); }, 0.5f, 12, faded(128), {}},
        {"delay", [] { return DelayTime::create(1); }, 1, 24, {}, {}},
        {"sequence of a 0.5 s move and a 1 s delay",
         [] { return Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), DelayTime::create(1)); },
         1.5f,
         36,
         {{110, 100}},
         {}},
        {"sequence of one",
         [] { return Sequence::create(MoveBy::create(0.5f, Vec2(0, 10)), nullptr); },
         0.5f,
         12,
         {{100, 110}},
         {}},
        {"sequence of three",
         [] {
             // The durations add up to 0.25 + 0.5 + 0.25 = 1 s, and the two moves add 10 points on
             // each axis.
             return Sequence::createWithVector(
                 {MoveBy::create(0.25f, Vec2(10, 0)), DelayTime::create(0.5f), MoveBy::create(0.25f, Vec2(0, 10))});
         },
         1,
         24,
         {{110, 110}},
         {}},
        {"spawn lasts as long as its longest member",
         [] { return Spawn::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(2, Vec2(0, 30))); },
         2,
         48,
         {{110, 130}},
         {}},
        {"spawn of a move and a jump adds both",
         [] { return Spawn::create(MoveBy::create(1, Vec2(40, 0)), JumpBy::create(0.5f, Vec2(0, 20), 30, 1)); },
         1,
         24,
         {{140, 120}},
         {}},
        {"repeat", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(10, 0)), 3); }, 0.75f, 18, {{130, 100}}, {}},
        {"repeat of a sequence",
         [] { return Repeat::create(Sequence::create(ScaleTo::create(0.25f, 2), ScaleTo::create(0.25f, 1)), 2); },
         1,
         24,
         {},
         {}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode(c.start);
        FiniteTimeAction* action = c.make();
        EXPECT_FLOAT_EQ(action->getDuration(), c.duration);
        node->runAction(action);
        // The count must match exactly: if the summed frame times fell just short of the duration,
        // the action would need one frame more and fail here.
        EXPECT_EQ(framesUntilDone(node), c.frames);
        EXPECT_NEAR(node->getPositionX(), c.end.position.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), c.end.position.y, 1e-3);
        EXPECT_NEAR(node->getScaleX(), c.end.scaleX, 1e-5);
        EXPECT_NEAR(node->getScaleY(), c.end.scaleY, 1e-5);
        EXPECT_NEAR(node->getRotation(), c.end.rotation, 1e-4);
        // Converted to int so that a failure prints a number and not a character.
        EXPECT_EQ(int(node->getOpacity()), c.end.opacity);
        node->removeFromParent();
    }
}

TEST_F(ActionTest, ProgressHalfwayThrough) {
    // read picks the one property the case is about and returns it as a float, so that positions,
    // angles and opacities share one comparison.
    struct Halfway {
        std::string name;
        std::function<FiniteTimeAction*()> make;
        std::function<float(Node*)> read;
        float expected;
    };
    // The values follow from the start state. The move adds half of 48 to 100, and the fade stands
    // midway between 255 and 55. The sequence lasts 1.5 s, so half is 0.75 s: the delay is over
    // and the move has done a quarter of its -20, giving 95.
    const std::vector<Halfway> cases = {
        {"move", [] { return MoveBy::create(1, Vec2(48, 0)); }, [](Node* n) { return n->getPositionX(); }, 124},
        // The short way round from 0 to 270 is -90.
        {"rotate to turns the short way", [] { return RotateTo::create(1, 270); },
         [](Node* n) { return n->getRotation(); }, -45},
        // One hop: at half time it is at its full height above the straight line.
        {"jump peak", [] { return JumpBy::create(1, Vec2(0, 0), 40, 1); }, [](Node* n) { return n->getPositionY(); },
         140},
        {"fade", [] { return FadeTo::create(1, 55); }, [](Node* n) { return float(n->getOpacity()); }, 155},
        {"sequence is in its second member",
         [] { return Sequence::create(DelayTime::create(0.5f), MoveBy::create(1, Vec2(0, -20))); },
         [](Node* n) { return n->getPositionY(); }, 95},
    };
    for (const Halfway& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        FiniteTimeAction* action = c.make();
        node->runAction(action);
        // Half the duration in frames: 12 for 1 s and 18 for 1.5 s. Rounding keeps a product just
        // below a whole number from losing a frame.
        stepFrames(int(std::lround(action->getDuration() * 24 / 2)));
        // The margin leaves room for an opacity rounded to a whole number.
        EXPECT_NEAR(c.read(node), c.expected, 0.51f);
        node->removeFromParent();
    }
}

TEST_F(ActionTest, AdvancingTheManagerByTenSecondsFinishesATenSecondDelayAtOnce) {
    Node* node = addNode();
    int called = 0;
    node->runAction(Sequence::create(DelayTime::create(10), CallFunc::create([&] { ++called; })));
    // Calls the manager directly, so the step is exactly 10 s. The call behind the delay takes no
    // time and must still run within this same step.
    Director::getInstance()->getActionManager()->update(10);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ABigStepRunsEveryCallOfASequenceOnceAndInOrder) {
    Node* node = addNode();
    std::vector<int> calls;
    node->runAction(Sequence::create(CallFunc::create([&] { calls.push_back(1); }), DelayTime::create(1),
                                     CallFunc::create([&] { calls.push_back(2); }), MoveBy::create(1, Vec2(5, 0)),
                                     CallFunc::create([&] { calls.push_back(3); })));
    // Half a second covers the first call and half of the delay, so only 1 is recorded.
    Director::getInstance()->getActionManager()->update(0.5f);
    EXPECT_EQ(calls, std::vector<int>({1}));
    // This step crosses the rest of the delay, the second call, the move and the third call. The
    // surplus time must not carry the move past its end, so x stops at 100 + 5.
    Director::getInstance()->getActionManager()->update(100);
    EXPECT_EQ(calls, std::vector<int>({1, 2, 3}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 105);
    // Further frames must not run the finished calls again.
    stepFrames(3);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ActionTest, SpawnRunsAnInstantMemberOnce) {
    Node* node = addNode();
    int called = 0;
    node->runAction(Spawn::create(CallFunc::create([&] { ++called; }), DelayTime::create(0.5f)));
    // One second is twice the length of the spawn, so a member called again in a later frame would
    // be counted.
    stepFrames(24);
    EXPECT_EQ(called, 1);
}

TEST_F(ActionTest, RepeatForeverKeepsItsRhythmAndNeverEnds) {
    Node* node = addNode();
    int rounds = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++rounds; }))));
    // Rounds end at frames 12, 24 and 36, and the fourth is due at frame 48. Time lost at the
    // start of each round would make it late.
    stepFrames(47);
    EXPECT_EQ(rounds, 3);
    stepFrames(1);
    EXPECT_EQ(rounds, 4);
    // A 2 s jump of the manager goes through four more rounds.
    Director::getInstance()->getActionManager()->update(2);
    // The 2 s hold four rounds of 0.5 s, so time left over from one round has to pass into the
    // next within a single step.
    EXPECT_EQ(rounds, 8);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, StoppingAndTags) {
    Node* node = addNode();
    // runAction returns the action it was given, so it can be tagged after it has started.
    Action* move = node->runAction(MoveBy::create(1, Vec2(24, 0)));
    move->setTag(7);
    node->runAction(RotateBy::create(1, 24));
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    stepFrames(12);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    stepFrames(12);
    // Twelve of the 24 frames ran before the stop, which gives 100 + 12. The rotation was left
    // running and reaches its full 24.
    EXPECT_NEAR(node->getPositionX(), 112, 1e-3);  // stopped halfway
    EXPECT_NEAR(node->getRotation(), 24, 1e-3);
    node->runAction(MoveBy::create(1, Vec2(1, 0)));
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOffStage) {
    Node* node = Node::create();
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1, Vec2(24, 0)));
    stepFrames(12);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);  // not on stage: paused
    scene->addChild(node);
    stepFrames(12);
    EXPECT_NEAR(node->getPositionX(), 12, 1e-3);
    // The scene may hold the last reference, so the node is retained while it has no parent and
    // released once it is back on the scene.
    node->retain();
    // Without cleanup the action is kept and only paused. It goes on from 12 points when the node
    // returns, and the last 12 frames complete the 24.
    node->removeFromParentAndCleanup(false);
    stepFrames(6);
    EXPECT_NEAR(node->getPositionX(), 12, 1e-3);
    scene->addChild(node);
    node->release();
    stepFrames(12);
    EXPECT_NEAR(node->getPositionX(), 24, 1e-3);
}

TEST_F(ActionTest, RemovingWithCleanupStopsActions) {
    Node* node = addNode();
    node->runAction(MoveBy::create(1, Vec2(10, 0)));
    // Keeps the node alive so that it can still be asked after its removal.
    node->retain();
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->release();
}

TEST_F(ActionTest, AnActionMayRemoveItsOwnNode) {
    // Counted before the node exists, so that the node, its child and the actions must all be
    // freed to get back to this number.
    long before = Ref::liveCount();
    Node* node = addNode();
    Node* child = Node::create();
    node->addChild(child);
    // The call comes at frame 6 and removes the node while its own sequence is being stepped. Node
    // and sequence must outlive that step, and the move that follows must not run on a removed
    // node.
    node->runAction(Sequence::create(DelayTime::create(0.25f), CallFunc::create([node] { node->removeFromParent(); }),
                                     MoveBy::create(1, Vec2(1, 1))));
    stepFrames(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The node, its child and every action are gone once the frame is over.
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(ActionTest, NullMembersAreSkipped) {
    // Nulls are dropped wherever they stand, also before the first real member, and add nothing to
    // the count or the duration.
    Sequence* seq = Sequence::create(nullptr, MoveBy::create(0.5f, Vec2(1, 0)), nullptr);
    EXPECT_EQ(seq->getActionCount(), 1u);
    EXPECT_FLOAT_EQ(seq->getDuration(), 0.5f);
    // With nothing to repeat there is no action at all, so the caller gets null.
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    Node* node = addNode();
    // Must exist before the call below, whose message it captures.
    testsupport::LogCapture logs;
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    EXPECT_TRUE(logs.contains("runAction"));
}

}  // namespace
