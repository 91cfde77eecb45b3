#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/DelayTime.h"
#include "engine/action/MoveBy.h"
#include "src/animation/ActionController.h"
#include "tests/animation/ScriptFixture.h"
#include "tests/support/LogLines.h"

using engine::Vec2;

namespace {

// Where the node stands (and how it faces) some seconds into its script.
struct Checkpoint {
    // Counted from the start of the script, not from the checkpoint before.
    double seconds;
    float x, y, rotationY;
};

// Filled by position, like a table row. Cases without a partner still have to give an empty
// partnerAt to reach the fields after it.
struct TimingCase {
    const char* name;
    std::string items;
    std::vector<int> mainIds;
    Vec2 start;
    bool withPartner;
    Vec2 partnerAt;
    float startRotationY;
    // Must rise in time, as run() steps by the difference between neighbours and cannot go back.
    std::vector<Checkpoint> checks;
};

class ScriptTimingTest : public ScriptFixture {
protected:
    // Plays one case from start to end and compares the node at each checkpoint on the way, so a
    // move that ends in the right place at the wrong time is caught too.
    void run(const TimingCase& c) {
        std::string xml = "<data><mainSequnce>";
        for (int id : c.mainIds) xml += "<parameter par=\"" + std::to_string(id) + "\"/>";
        xml += "</mainSequnce><actions>" + c.items + "</actions></data>";
        ASSERT_TRUE(config.loadConfigText(xml, c.name));
        StandInController* node = place(c.start.x, c.start.y);
        node->setRotation3D(0, c.startRotationY, 0);
        // Done before play(), which reads the partner's place while it builds the target moves.
        if (c.withPartner) node->setDouquObject(place(c.partnerAt.x, c.partnerAt.y));
        ASSERT_TRUE(play(node));
        double now = 0;
        for (const Checkpoint& check : c.checks) {
            // Turns the absolute time into a step: checkpoints at 0.25 and 0.5 s give two steps of
            // 0.25 s.
            stepSeconds(check.seconds - now);
            now = check.seconds;
            SCOPED_TRACE(testing::Message() << "at " << check.seconds << " s");
            // Half a unit forgives rounding but not a late frame: at 24 frames a second, a move of
            // 100 units per second covers about 4.2 units in one frame.
            EXPECT_NEAR(node->getPositionX(), check.x, 0.5);
            EXPECT_NEAR(node->getPositionY(), check.y, 0.5);
            EXPECT_EQ(node->getRotation3DY(), check.rotationY);
        }
        // The scene is shared by the cases, so the node and its partner must be gone before the
        // next one starts.
        node->stopAllActions();
        scene->removeAllChildren();
    }
};

// The lengths differ on purpose. After 1 s the sequence stands at (100, 0), the spawn at (100,
// 50); after 2 s they stand at (100, 50) and (100, 100).
const std::string kTwoMoves = itemXml(1, "moveBy", {"1", "100", "0"}) + itemXml(2, "moveBy", {"2", "0", "100"});

TEST_F(ScriptTimingTest, runsScriptsOnTheEngineClock) {
    // In the first case the move ends at 0.5 s and the wait, cut to whole seconds, at 1.5 s. The
    // checks at 1.375 and 1.625 s lie on either side of that; a wait of the full 1.5 s would still
    // hold the node at 1.625 s. The negative offsets stop short of the partner at (300, 100): 300
    // - 50 = 250 and 100 - 20 = 80. A partner at the same x gives directToTarget no side to turn
    // to, so the facing stays.
    const TimingCase cases[] = {
        {"half-second move, then a wait of \"1.5\" lasting one second",
         itemXml(1, "moveBy", {"0.5", "100", "0"}) + itemXml(2, "waitTime", {"1.5"}) +
             itemXml(3, "moveBy", {"0", "0", "50"}),
         {1, 2, 3},
         {0, 0},
         false,
         {},
         0,
         {{0.25, 50, 0, 0}, {0.5, 100, 0, 0}, {1.375, 100, 0, 0}, {1.625, 100, 50, 0}}},
        {"sequence of two moves: one after the other",
         kTwoMoves + itemXml(3, "sequenceAction", {"1", "2"}),
         {3},
         {0, 0},
         false,
         {},
         0,
         {{1, 100, 0, 0}, {2, 100, 50, 0}, {3, 100, 100, 0}}},
        {"spawn of two moves: the sum, in the time of the longer",
         kTwoMoves + itemXml(3, "spawnAction", {"1", "2"}),
         {3},
         {0, 0},
         false,
         {},
         0,
         {{1, 100, 50, 0}, {2, 100, 100, 0}, {3, 100, 100, 0}}},
        {"moveByTarget from the left goes past the partner",
         itemXml(1, "moveByTarget", {"1", "100", "0"}),
         {1},
         {100, 0},
         true,
         {300, 0},
         0,
         {{1, 400, 0, 0}}},
        {"moveByTarget from the right goes past it the other way",
         itemXml(1, "moveByTarget", {"1", "100", "0"}),
         {1},
         {500, 0},
         true,
         {300, 0},
         0,
         {{1, 200, 0, 0}}},
        {"moveByTarget with negative offsets stops short",
         itemXml(1, "moveByTarget", {"1", "-50", "-20"}),
         {1},
         {100, 0},
         true,
         {300, 100},
         0,
         {{1, 250, 80, 0}}},
        {"moveToTarget and jumpToTarget land at the partner plus the offset",
         itemXml(1, "moveToTarget", {"1", "10", "20"}) + itemXml(2, "jumpToTarget", {"1", "-10", "0", "40", "2.9"}),
         {1, 2},
         {0, 0},
         true,
         {300, 100},
         0,
         {{1, 310, 120, 0}, {2, 290, 100, 0}}},
        {"target moves without a partner aim at (0, 0)",
         itemXml(1, "moveToTarget", {"1", "10", "20"}),
         {1},
         {200, 200},
         false,
         {},
         0,
         {{1, 10, 20, 0}}},
        {"directToTarget 1 with the partner to the right turns the node round",
         itemXml(1, "directToTarget", {"1"}),
         {1},
         {100, 0},
         true,
         {300, 50},
         0,
         {{0.1, 100, 0, 180}}},
        {"directToTarget -1 with the partner to the left turns it round too",
         itemXml(1, "directToTarget", {"-1"}),
         {1},
         {400, 0},
         true,
         {300, 50},
         0,
         {{0.1, 400, 0, 180}}},
        {"directToTarget with the partner straight above changes nothing",
         itemXml(1, "directToTarget", {"1"}),
         {1},
         {100, 0},
         true,
         {100, 300},
         0,
         {{0.1, 100, 0, 0}}},
        {"directChange 2 on a node turned round changes nothing",
         itemXml(1, "directChange", {"2"}),
         {1},
         {0, 0},
         false,
         {},
         180,
         {{0.1, 0, 0, 180}}},
        {"directChange 1 on a node turned round turns it back",
         itemXml(1, "directChange", {"1"}),
         {1},
         {0, 0},
         false,
         {},
         180,
         {{0.1, 0, 0, 0}}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

// A script aims at where the partner stood when play() was called. Moving the partner later does
// not bend the way.
TEST_F(ScriptFixture, targetPositionsAreReadWhenTheScriptIsBuilt) {
    load(itemXml(1, "moveToTarget", {"1", "0", "0"}), {1});
    StandInController* node = place(0, 0);
    StandInController* partner = place(300, 0);
    node->setDouquObject(partner);
    ASSERT_TRUE(play(node));
    // Moved after the build but before the first frame, which tells reading at build time from
    // reading when the action starts.
    partner->setPosition(600, 0);
    stepSeconds(1.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 300);
}

// The parameter "1" puts the node above its partner; the other values tried, "0" and "2", put it
// below. Without a partner the node still takes its own level.
TEST_F(ScriptFixture, zOrderPriorityStacksTheNodeAndItsPartner) {
    struct Case {
        const char* p0;
        bool withPartner;
        int nodeZ, partnerZ;
    };
    // In the last case the second node is in the scene but is not the partner, so it has to keep
    // its 5.
    const Case cases[] = {{"1", true, 1, 0}, {"0", true, 0, 1}, {"2", true, 0, 1}, {"1", false, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p0 << (c.withPartner ? " with" : " without") << " partner");
        load(itemXml(1, "zOrderPriority", {c.p0}), {1});
        StandInController* node = place(0, 0);
        StandInController* other = place(0, 0);
        // Neither 0 nor 1, so every level a case expects from an action is a real change.
        node->setLocalZOrder(5);
        other->setLocalZOrder(5);
        if (c.withPartner) node->setDouquObject(other);
        ASSERT_TRUE(play(node));
        testsupport::stepFrames(2);
        EXPECT_EQ(node->getLocalZOrder(), c.nodeZ);
        EXPECT_EQ(other->getLocalZOrder(), c.partnerZ);
        scene->removeAllChildren();
    }
}

// Tells apart the two ways of having nothing to play: without a configuration the result is an
// action of zero length, while with one, a list that yields no action gives null.
TEST_F(ScriptFixture, buildsTheMainSequenceOrNothing) {
    StandInController* node = place(0, 0);
    node->setAnimationConfigData(nullptr);
    engine::FiniteTimeAction* none = node->createMainActionSequence({1, 2});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getDuration(), 0);

    // Item 2 has a type the controller does not know, and no item 9 is loaded; the calls below use
    // both ids.
    load(itemXml(1, "moveBy", {"2", "10", "0"}) + itemXml(2, "teleport", {"1"}), {});
    node->setAnimationConfigData(&config);
    EXPECT_EQ(node->createMainActionSequence({}), nullptr);
    // A single item gives its own action.
    EXPECT_NE(dynamic_cast<engine::MoveBy*>(node->createMainActionSequence({1})), nullptr);
    // Types outside the vocabulary and ids without items build nothing.
    EXPECT_EQ(node->createMainActionSequence({2, 9, 2}), nullptr);
    // Items 2 and 9 drop out without taking the rest with them, and the repeated id plays twice: 2
    // s + 2 s = 4 s.
    engine::FiniteTimeAction* mixed = node->createMainActionSequence({2, 1, 9, 1});
    ASSERT_NE(mixed, nullptr);
    EXPECT_FLOAT_EQ(mixed->getDuration(), 4);
}

// An item short of parameters is logged and takes no time, both in the main sequence and inside a
// composite. Item 2 plays once by itself and once through item 4, so the node climbs 50 + 50 = 100
// in 2 s and does not move sideways.
TEST_F(ScriptFixture, anItemWithTooFewParametersDoesNothingAndTheScriptGoesOn) {
    load(itemXml(1, "moveBy", {"1", "100"}) + itemXml(2, "moveBy", {"1", "0", "50"}) + itemXml(3, "jumpTo", {"1"}) +
             itemXml(4, "sequenceAction", {"3", "2"}),
         {1, 2, 4});
    StandInController* node = place(0, 0);
    testsupport::LogCapture log;
    ASSERT_TRUE(play(node));
    // Says the reason once, while the script is being built; no frame has been stepped yet.
    EXPECT_EQ(countShown(log, "action item 1 \"moveBy\" has 2 parameters, needs 3: it does nothing"), 1u);
    EXPECT_EQ(countShown(log, "action item 3 \"jumpTo\" has 1 parameters, needs 5: it does nothing"), 1u);
    stepSeconds(2.1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A main sequence made only of such items still completes.
    load(itemXml(1, "waitTime", {}) + itemXml(2, "showSayDlg", {"a", "b"}), {1, 2});
    // Unlike ids that build nothing, such items still give a script that play() accepts, and two
    // frames are enough for it to end.
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Composites can name items freely, so the build has three limits: no item inside itself, no more
// than 32 levels, and no more than 10000 actions. The parts below reach one limit each.
TEST_F(ScriptFixture, refusesCompositeCyclesAndRunawayNesting) {
    StandInController* node = place(0, 0);
    testsupport::LogCapture log;

    // Directly and through another item: the cycle is cut, the rest of the item still plays.
    load(itemXml(1, "sequenceAction", {"5", "1"}) + itemXml(2, "sequenceAction", {"3"}) +
             itemXml(3, "spawnAction", {"5", "2"}) + itemXml(5, "moveBy", {"1", "100", "0"}),
         {1, 2});
    // Item 1 keeps its move and loses itself; item 2 reaches the same move through item 3, which
    // loses item 2. Both moves of 100 are left, hence x = 200 after 2 s.
    ASSERT_TRUE(play(node));
    EXPECT_EQ(countShown(log, "action item 1 \"sequenceAction\" contains item 1, which contains it: cycle refused"),
              1u);
    EXPECT_EQ(countShown(log, "action item 3 \"spawnAction\" contains item 2, which contains it: cycle refused"), 1u);
    stepSeconds(2.1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 200);

    // A chain of 100 nested sequences.
    std::string chain;
    // Items 1 to 99 each hold just the next one, and the only move sits at the bottom. The refusal
    // comes at item 33, after 32 levels, so the move is not reached and the whole chain comes to
    // nothing.
    for (int id = 1; id < 100; ++id) chain += itemXml(id, "sequenceAction", {std::to_string(id + 1)});
    load(chain + itemXml(100, "moveBy", {"1", "1", "0"}), {1});
    log.clear();
    EXPECT_EQ(node->createMainActionSequence(config.getActionIdList()), nullptr);
    EXPECT_EQ(countShown(log, "action item 33 \"sequenceAction\" nests deeper than 32 items: refused"), 1u);

    // Twenty levels that each name the next twice would make a million actions.
    std::string fanOut;
    // Twenty levels stay under the depth limit and form no cycle, so the count alone has to stop
    // this. Item 20 would be built 2^19 = 524288 times, and the items together 2^20 - 1 times.
    for (int id = 1; id < 20; ++id) {
        fanOut += itemXml(id, "sequenceAction", {std::to_string(id + 1), std::to_string(id + 1)});
    }
    load(fanOut + itemXml(20, "moveBy", {"0", "1", "0"}), {1});
    log.clear();
    // What was built before the limit is kept, and the refusal is logged once however many items
    // are left out.
    EXPECT_NE(node->createMainActionSequence(config.getActionIdList()), nullptr);
    EXPECT_EQ(log.count("builds more than 10000 actions: the rest is refused"), 1u);
}

// The call waits its turn in the script: nothing has arrived at 0.5 s, and it has by 1.5 s, after
// the wait of 1 s.
TEST_F(ScriptFixture, douquCallFuncNDHasThePartnerPerformTheItems) {
    load(itemXml(1, "waitTime", {"1"}) + itemXml(2, "douquCallFuncND", {"3", "4"}), {1, 2});
    StandInController* node = place(0, 0);
    StandInController* partner = place(300, 0);
    node->setDouquObject(partner);
    EXPECT_EQ(node->getDouquObject(), partner);
    ASSERT_TRUE(play(node));
    stepSeconds(0.5);
    EXPECT_EQ(partner->fedItems.size(), 0u);
    stepSeconds(1);
    // Stops the test before the indexing below if nothing came.
    ASSERT_EQ(partner->fedItems.size(), 1u);
    // The partner receives the calling item itself, with its type and parameters, not the items 3
    // and 4 it names.
    EXPECT_EQ(partner->fedItems[0].type, "douquCallFuncND");
    EXPECT_EQ(partner->fedItems[0].parameters, (std::vector<std::string>{"3", "4"}));
    // The same configuration object, not a copy of it.
    EXPECT_EQ(partner->fedConfigs[0], &config);
}

// The node must not keep its partner alive or call it once it is gone. Steps that need the partner
// are passed over or act on the node alone, and the script runs to its end.
TEST_F(ScriptFixture, aPartnerReleasedBeforeTheCallIsNotReached) {
    load(itemXml(1, "waitTime", {"1"}) + itemXml(2, "douquCallFuncND", {"3"}) + itemXml(3, "zOrderPriority", {"1"}) +
             itemXml(4, "directToTarget", {"1"}) + itemXml(5, "moveToTarget", {"0", "5", "0"}),
         {1, 2, 3, 4, 5});
    StandInController* node = place(100, 0);
    // Kept outside the partner so that it can still be read after the partner is destroyed.
    int partnerFeedBacks = 0;
    StandInController* partner = place(300, 0);
    partner->feedBackCount = &partnerFeedBacks;
    node->setDouquObject(partner);
    ASSERT_TRUE(play(node));
    // Its last holder lets go: the partner is destroyed while the script still names it.
    partner->removeFromParent();
    testsupport::stepFrames(1);
    // The link clears itself; nobody called setDouquObject() again.
    EXPECT_EQ(node->getDouquObject(), nullptr);
    stepSeconds(1.5);
    EXPECT_EQ(partnerFeedBacks, 0);
    // The same level as zOrderPriority gives a node that has no partner.
    EXPECT_EQ(node->getLocalZOrder(), 1);
    // Read when the script was built, while the partner still stood there.
    EXPECT_FLOAT_EQ(node->getPositionX(), 305);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// "playAnimationCallFuncDelay" followed by an instant move that marks when the script goes on.
struct DelayCase {
    const char* name;
    const char* animation;
    // Text rather than a flag, as it goes both into the XML and into the expected entry of played.
    const char* loop;
    int expectedFrames;  // until the script goes on
};

TEST_F(ScriptFixture, playAnimationCallFuncDelayWaitsForItsAnimationOnly) {
    // The frames follow from the clock's 24 a second: 2 s are 48 and the cap of 10 s is 240. A
    // looping animation has no end to wait for, so the script goes on at once.
    const DelayCase cases[] = {
        {"a 2 s animation played once: about 2 s", "wave", "0", 48},
        {"played looping: at once", "wave", "1", 1},
        {"an animation that cannot play: the 10 s cap", "missing", "0", 240},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(itemXml(1, "playAnimationCallFuncDelay", {c.animation, c.loop}) + itemXml(2, "moveBy", {"0", "100", "0"}),
             {1, 2});
        StandInController* node = place(0, 0);
        // The table knows "wave" alone, so "missing" does not report an end and the cap has to
        // release the script.
        node->lengths["wave"] = 2.0f;
        // A second node's long move, which must go on at the frames' pace only.
        engine::Node* other = engine::Node::create();
        scene->addChild(other);
        other->runAction(engine::MoveBy::create(20, Vec2(2000, 0)));
        ASSERT_TRUE(play(node));
        // The marker is an instant move, so the position jumps from 0 to exactly 100. The limit of
        // 300 frames leaves room beyond the 240 of the cap.
        const int frames = framesUntil([&] { return node->getPositionX() == 100; }, 300);
        EXPECT_NEAR(frames, c.expectedFrames, 2);
        EXPECT_EQ(node->played, (std::vector<std::string>{std::string(c.animation) + " 0 " + c.loop}));
        // The other node covers 2000 units in 20 s, which is 100 a second: after 48 frames it
        // should be near 200. A wait that held up or sped up the clock would show here.
        EXPECT_NEAR(other->getPositionX(), frames * testsupport::kFrame * 100, 1.0);
        scene->removeAllChildren();
    }
}

// The cap is a countdown that runs beside the animation and has to be taken off the schedule when
// the animation ends first.
TEST_F(ScriptFixture, playAnimationCallFuncDelayCountsDownWhileTheAnimationPlays) {
    load(itemXml(1, "playAnimationCallFuncDelay", {"wave", "0"}), {1});
    StandInController* node = place(0, 0);
    node->lengths["wave"] = 1.0f;
    ASSERT_TRUE(play(node));
    // Read before the first frame, so the full cap is still there.
    EXPECT_FLOAT_EQ(node->getDelayRemaining(), 10);
    stepSeconds(0.5);
    EXPECT_TRUE(node->isScheduled("_timeOutCallBack"));
    EXPECT_LT(node->getDelayRemaining(), 10);
    EXPECT_GT(node->getDelayRemaining(), 9);
    // Now 1.5 s in, past the animation's 1 s: the timer is gone and the script has ended, with
    // most of the cap unused.
    stepSeconds(1);
    EXPECT_FALSE(node->isScheduled("_timeOutCallBack"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Two frames are far less than the animation's 2 s, yet the move that follows is already done.
TEST_F(ScriptFixture, playAnimationCallFuncNDDoesNotWait) {
    load(itemXml(1, "playAnimationCallFuncND", {"wave", "1"}) + itemXml(2, "moveBy", {"0", "100", "0"}), {1, 2});
    StandInController* node = place(0, 0);
    node->lengths["wave"] = 2.0f;
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(2);
    EXPECT_EQ(node->played, (std::vector<std::string>{"wave 0 1"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

}  // namespace
