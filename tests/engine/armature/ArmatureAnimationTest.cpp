#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/Director.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/node/Scene.h"
#include "tests/engine/armature/ArmatureTestEnv.h"

using namespace armaturetest;
using engine::Armature;
using engine::Bone;
using engine::MovementEventType;

namespace {

// Records movement events (and frame events) as text, in delivery order.
struct EventLog {
    std::vector<std::string> entries;
    void attach(Armature* armature) {
        armature->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& id) {
                static const char* names[] = {"start", "complete", "loop"};
                entries.push_back(std::string(names[type]) + ":" + id);
            });
        armature->getAnimation()->setFrameEventCallFunc(
            [this](Bone* bone, const std::string& evt, int origin, int current) {
                entries.push_back(bone->getName() + "/" + evt + "@" + std::to_string(origin) + "," +
                                  std::to_string(current));
            });
    }
};

class ArmatureAnimationTest : public ArmatureTestBase {};

TEST_F(ArmatureAnimationTest, MovementEventsPerPlayingMode) {
    struct Case {
        const char* what;
        const char* movement;
        int durationTo, loop;
        std::vector<float> steps;  // seconds per update
        std::vector<std::string> expected;
    };
    const std::vector<float> twoAndHalfSeconds(60, testsupport::kFrame);
    const Case cases[] = {
        // 6 blend ticks, then 69 pass ticks: 3 wraps.
        {"looping", "wave", -1, -1, twoAndHalfSeconds, {"start:wave", "loop:wave", "loop:wave", "loop:wave"}},
        {"loop 0 overrides the export", "wave", -1, 0, twoAndHalfSeconds, {"start:wave", "complete:wave"}},
        {"static movement", "idle", -1, -1, twoAndHalfSeconds, {}},
        // One step of 27 ticks: past the blend and the whole pass.
        {"a step past the whole pass", "wave", -1, 0, {0.9f}, {"complete:wave"}},
        {"blend 0: start on the first update", "wave", 0, -1, {testsupport::kFrame}, {"start:wave"}},
        {"steps over a second are skipped", "wave", 0, -1, {1.5f}, {}},
    };
    for (const Case& c : cases) {
        Armature* armature = createDemo();
        ASSERT_NE(armature, nullptr);
        EventLog log;
        log.attach(armature);
        armature->getAnimation()->setFrameEventCallFunc(nullptr);
        armature->getAnimation()->play(c.movement, c.durationTo, c.loop);
        for (float dt : c.steps) armature->update(dt);
        EXPECT_EQ(log.entries, c.expected) << c.what;
    }
}

TEST_F(ArmatureAnimationTest, LoopOneOverridesANonLoopingExport) {
    ASSERT_TRUE(registerExport("once.ExportJson", replaced(demoExport(), "\"lp\": true", "\"lp\": false")));
    Armature* armature = Armature::create("demo");
    ASSERT_NE(armature, nullptr);
    EventLog log;
    log.attach(armature);
    armature->getAnimation()->setFrameEventCallFunc(nullptr);
    armature->getAnimation()->play("wave", 0);
    for (int i = 0; i < 40; ++i) armature->update(testsupport::kFrame);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"start:wave", "complete:wave"}));
    EXPECT_TRUE(armature->getAnimation()->isComplete());
    // Held at the end of the pass (position 19).
    EXPECT_EQ(armature->getAnimation()->getCurrentFrameIndex(), 19);

    log.entries.clear();
    armature->getAnimation()->play("wave", 0, 1);
    for (int i = 0; i < 40; ++i) armature->update(testsupport::kFrame);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"start:wave", "loop:wave", "loop:wave"}));
    EXPECT_FALSE(armature->getAnimation()->isComplete());
}

// Stepped through the director at 24 frames per second: the blend ends in frame 5, "hit" comes
// 10 x 20 / 19 ticks into the pass, each wrap raises a loop complete.
TEST_F(ArmatureAnimationTest, EventTimingInEngineFrames) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(armature);
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);

    std::vector<std::pair<std::string, int>> seen;
    int frame = 0;
    armature->getAnimation()->setMovementEventCallFunc([&](Armature*, MovementEventType type, const std::string&) {
        seen.push_back({type == engine::START ? "start" : type == engine::LOOP_COMPLETE ? "loop" : "complete", frame});
    });
    armature->getAnimation()->setFrameEventCallFunc([&](Bone*, const std::string& evt, int, int) {
        seen.push_back({evt, frame});
    });
    armature->getAnimation()->play("wave");
    for (frame = 1; frame <= 40; ++frame) testsupport::stepFrames(1);

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (std::pair<std::string, int>{"start", 5}));
    // 0.375 s after the start: the sweep (0.351 s), not position = ticks mod dr (0.333 s, frame 13).
    EXPECT_EQ(seen[1], (std::pair<std::string, int>{"hit", 14}));
    EXPECT_EQ(seen[2], (std::pair<std::string, int>{"loop", 21}));
    EXPECT_EQ(seen[3], (std::pair<std::string, int>{"hit", 30}));
    EXPECT_EQ(seen[4], (std::pair<std::string, int>{"loop", 37}));
}

const char* kEventsExport = R"({
  "armature_data": [ { "name": "ev", "version": 1.6, "bone_data": [ { "name": "a" }, { "name": "b", "z": 1 } ] } ],
  "animation_data": [ { "name": "ev", "mov_data": [ { "name": "m", "dr": 20, "lp": true, "to": 0, "sc": 1.0,
    "mov_bone_data": [
      { "name": "a", "frame_data": [ { "fi": 0, "evt": "e0" }, { "fi": 5, "evt": "e5" }, { "fi": 10, "evt": "e10" },
                                     { "fi": 20, "evt": "never" } ] },
      { "name": "b", "frame_data": [ { "fi": 0 }, { "fi": 5, "evt": "b5" } ] } ] } ] } ]
})";

TEST_F(ArmatureAnimationTest, FrameEventsPerBoneIncludingKeysJumpedOver) {
    ASSERT_TRUE(registerExport("ev.ExportJson", kEventsExport));
    Armature* armature = Armature::create("ev");
    ASSERT_NE(armature, nullptr);
    EventLog log;
    log.attach(armature);
    armature->getAnimation()->play("m");
    // 26 ticks at 60 per second: 1.3 passes of 20 ticks; position 0.3 x 19 = 5.7 at the end.
    armature->update(26.0f / 60.0f);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a/e0@0,5", "a/e5@5,5", "a/e10@10,5", "a/e0@0,5", "a/e5@5,5",
                                                     "b/b5@5,5", "b/b5@5,5", "start:m", "loop:m"}));
    // Small steps afterwards: each key once per pass, the key at fi = dr is never reached.
    log.entries.clear();
    for (int i = 0; i < 40; ++i) armature->update(1.0f / 60.0f);  // two more passes
    int e0 = 0, e10 = 0, never = 0, b5 = 0;
    for (const std::string& e : log.entries) {
        e0 += e.rfind("a/e0@", 0) == 0;
        e10 += e.rfind("a/e10@", 0) == 0;
        never += e.find("never") != std::string::npos;
        b5 += e.rfind("b/b5@", 0) == 0;
    }
    EXPECT_EQ(e0, 2);
    EXPECT_EQ(e10, 2);
    EXPECT_EQ(b5, 2);
    EXPECT_EQ(never, 0);
}

// "idle" with a visible arm at x −10 and a 4-tick blend (60 ticks per second).
std::string blendExport() {
    std::string text = replaced(demoExport(), "\"dI\": -1, \"x\": 0.0", "\"dI\": 0, \"x\": -10.0");
    return replaced(text, "\"to\": 0, \"drTW\": 0, \"twE\": 0, \"sc\": 1.0",
                    "\"to\": 4, \"drTW\": 0, \"twE\": 0, \"sc\": 1.0");
}

TEST_F(ArmatureAnimationTest, BlendsInFromTheCurrentPose) {
    ASSERT_TRUE(registerExport("blend.ExportJson", blendExport()));
    Armature* armature = Armature::create("demo");
    ASSERT_NE(armature, nullptr);
    EventLog log;
    log.attach(armature);
    armature->getAnimation()->play("wave", 0);
    armature->update(waveTicks(200.0 / 19.0));  // arm at key 10: x 5, kX 0.2618
    Bone* arm = armature->getBone("arm");
    ASSERT_NEAR(arm->getFrameDelta().x, 5, 1e-3);
    log.entries.clear();

    armature->getAnimation()->play("idle");
    armature->update(2.0f / 60.0f);  // half-way: progress sin(π/4)
    const double s = std::sin(3.14159265 / 4);
    EXPECT_NEAR(arm->getFrameDelta().x, 5 + s * (-10 - 5), 1e-3);
    EXPECT_NEAR(arm->getFrameDelta().kX, 0.2618 * (1 - s), 1e-4);
    EXPECT_NEAR(arm->getFrameDelta().cX, 1.2 - s * 0.2, 1e-4);
    EXPECT_TRUE(log.entries.empty());  // no events during the blend
    armature->update(3.0f / 60.0f);
    EXPECT_NEAR(arm->getFrameDelta().x, -10, 1e-4);

    // An explicit blend of 0 lands on the first key at once.
    armature->getAnimation()->play("wave", 0);
    EXPECT_NEAR(arm->getFrameDelta().x, 0, 1e-4);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "wave");
}

TEST_F(ArmatureAnimationTest, BlendTakesTheShortWayRoundForSkew) {
    std::string text = replaced(blendExport(), "\"kX\": 0.2618, \"kY\": -0.2618", "\"kX\": 3.0, \"kY\": -3.0");
    text = replaced(text,
                    "\"dI\": 0, \"x\": -10.0, \"y\": 0.0,\n              \"z\": 0, \"cX\": 1.0, \"cY\": 1.0, \"kX\": "
                    "0.0, \"kY\": 0.0",
                    "\"dI\": 0, \"x\": -10.0, \"y\": 0.0,\n              \"z\": 0, \"cX\": 1.0, \"cY\": 1.0, \"kX\": "
                    "-3.0, \"kY\": 3.0");
    ASSERT_TRUE(registerExport("skew.ExportJson", text));
    Armature* armature = Armature::create("demo");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("wave", 0);
    armature->update(waveTicks(200.0 / 19.0));
    Bone* arm = armature->getBone("arm");
    ASSERT_NEAR(arm->getFrameDelta().kX, 3.0, 1e-3);
    armature->getAnimation()->play("idle");
    armature->update(2.0f / 60.0f);
    // From 3.0 to −3.0 the short way passes π, not 0.
    EXPECT_GT(std::fabs(arm->getFrameDelta().kX), 3.0);
}

TEST_F(ArmatureAnimationTest, RestartingTheSameMovementSkipsTheBlend) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("wave", 0);
    armature->update(waveTicks(200.0 / 19.0));
    armature->getAnimation()->play("wave");  // its own blend of 6 ticks does not apply
    EXPECT_NEAR(armature->getBone("arm")->getFrameDelta().x, 0, 1e-4);
}

TEST_F(ArmatureAnimationTest, SpeedScaleAndUnknownMovements) {
    Armature* armature = createDemo();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->setSpeedScale(2);
    armature->getAnimation()->play("wave", 0);
    armature->update(waveTicks(100.0 / 19.0));  // twice as fast: position 10
    EXPECT_NEAR(armature->getBone("arm")->getFrameDelta().x, 5, 1e-3);
    armature->update(waveTicks(7.0 / 19.0));  // position 10.7, truncated
    EXPECT_EQ(armature->getAnimation()->getCurrentFrameIndex(), 10);

    testsupport::LogCapture logs;
    armature->getAnimation()->play("jump");
    armature->getAnimation()->playWithIndex(7);
    EXPECT_TRUE(logs.contains("has no movement 'jump'"));
    EXPECT_TRUE(logs.contains("has no movement 7"));
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "wave");
    armature->getAnimation()->playWithIndex(1);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "idle");
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementIndex(), 1);
}

// The fastest export ("sc" 100, 250 ticks a frame over passes of 20) crosses 12.5 passes in
// one step. A huge speed scale once made the pass count overflow its cast to an integer and the
// loop over passes run for ages; a step now goes no further than the fastest speed.
TEST_F(ArmatureAnimationTest, AHugeSpeedScaleStepsAsFarAsTheFastestExport) {
    ASSERT_TRUE(registerExport("fast.ExportJson", replaced(kEventsExport, "\"sc\": 1.0", "\"sc\": 100")));
    auto eventsOfOneFrame = [](float speedScale) {
        Armature* armature = Armature::create("ev");
        EventLog log;
        log.attach(armature);
        armature->getAnimation()->setSpeedScale(speedScale);
        armature->getAnimation()->play("m", 0);
        armature->update(testsupport::kFrame);
        return log.entries;
    };
    const std::vector<std::string> fastest = eventsOfOneFrame(1);
    EXPECT_EQ(std::count(fastest.begin(), fastest.end(), "loop:m"), 12);
    EXPECT_EQ(
        std::count_if(fastest.begin(), fastest.end(), [](const std::string& e) { return e.rfind("a/e5@", 0) == 0; }),
        13);
    for (float scale : {2.0f, 1e30f, std::numeric_limits<float>::max()}) EXPECT_EQ(eventsOfOneFrame(scale), fastest);
}

TEST_F(ArmatureAnimationTest, ACallbackMayPlayAnotherMovementOrDropTheArmature) {
    ASSERT_TRUE(registerExport("ev.ExportJson", kEventsExport));
    engine::Scene* scene = engine::Scene::create();
    Armature* armature = Armature::create("ev");
    ASSERT_NE(armature, nullptr);
    scene->addChild(armature);
    engine::Director::getInstance()->runWithScene(scene);
    int frameEvents = 0, movementEvents = 0;
    armature->getAnimation()->setFrameEventCallFunc([&](Bone*, const std::string&, int, int) {
        ++frameEvents;
        armature->getAnimation()->play("m");  // stale events of the old play are dropped
    });
    armature->getAnimation()->setMovementEventCallFunc([&](Armature* a, MovementEventType, const std::string&) {
        ++movementEvents;
        a->removeFromParent();
    });
    armature->getAnimation()->play("m");
    for (int i = 0; i < 5 && frameEvents == 0; ++i) testsupport::stepFrames(1);
    // Key 0 fired; playing again inside the callback dropped e5…, and the start of the old play.
    EXPECT_EQ(frameEvents, 1);
    EXPECT_EQ(movementEvents, 0);
    armature->getAnimation()->setFrameEventCallFunc(nullptr);
    testsupport::stepFrames(2);
    EXPECT_EQ(movementEvents, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
