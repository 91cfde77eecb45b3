/*
 * Plays short tours against a small live scene and checks the exit status, the printed lines and
 * the effect on the scene. The fixture builds the scene, hands it to the Director and gives
 * TourRunner a memory stream to print to; run() then parses a script, plays it and turns the
 * engine time that passed into frames. Scene, clock and output carry over from one run() to the
 * next within a test, so later expectations build on earlier runs. The engine's log is shared by
 * the whole process, so a runner must be gone before a test looks at who holds that log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/MoveBy.h"
#include "engine/action/Sequence.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/Label.h"
#include "engine/node/LayerColor.h"
#include "engine/node/Scene.h"
#include "engine/platform/HostLogBuffer.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "host/script/TourScript.h"
#include "host/tour/TourRunner.h"
#include "tests/support/TestSupport.h"

namespace {

// A small scene: a red backdrop, a button "Go" that logs, changes the label "Status" and moves
// "Mover" for one second, a hidden node "Secret", and "Later", shown half a second in.
class TourRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 720, 1280));
        status = engine::Label::createWithSystemFont("idle", "", 30);
        status->setName("Status");
        status->setPosition(360, 200);
        scene->addChild(status);
        mover = engine::Node::create();
        mover->setName("Mover");
        scene->addChild(mover);
        auto* go = engine::Button::create();
        go->setName("Go");
        go->setContentSize(engine::Size(100, 100));
        go->setPosition(360, 640);
        // A click leaves three traces for the tours to check: a log line, a new label text and a
        // running action. The action takes a second, so "wait done Mover" has something to wait
        // for after a tap.
        go->addClickEventListener([this](engine::Ref*) {
            ++clicks;
            engine::log("clicked go");
            status->setString("clicked");
            mover->runAction(engine::MoveBy::create(1.0f, engine::Vec2(100, 0)));
        });
        scene->addChild(go);
        engine::Node* secret = engine::Node::create();
        secret->setName("Secret");
        // It has a size, so the hidden flag is what keeps it from showing.
        secret->setContentSize(engine::Size(10, 10));
        secret->setVisible(false);
        scene->addChild(secret);
        engine::Node* later = engine::Node::create();
        later->setName("Later");
        later->setVisible(false);
        scene->addChild(later);
        // At 24 frames a second the half second is 12 frames, the number the wait test relies on.
        later->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                  engine::CallFunc::create([later] { later->setVisible(true); })));
        engine::Director::getInstance()->runWithScene(scene);
        // outText and outSize are brought up to date by a flush or by closing the stream. The
        // buffer belongs to the caller, who must free it after closing.
        out = open_memstream(&outText, &outSize);
        runner = std::make_unique<TourRunner>(dir.path() + "pictures", out, nullptr, TourRunner::Hooks{});
        // The scene starts (and a fresh clock's first frame, of no time, passes).
        runner->stepFrame();
    }

    void TearDown() override {
        // The order matters: the runner prints to out, so it goes first, and the stream owns its
        // buffer until it is closed, so the free comes last.
        runner.reset();
        if (out) std::fclose(out);
        std::free(outText);
    }

    // Runs `text` as a tour; answers its status and leaves its lines in output().
    int run(const std::string& text, TourRunner::Hooks hooks = {}) {
        TourScript script;
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(script.parse(text, "t.tour", error)) << error;
        // Hooks are given at construction, so a tour with a host command needs a new runner. The
        // old one is destroyed first: a runner takes the process-wide host log and gives it back
        // at its end, and two overlapping ones would get in each other's way. The start time is
        // read after this, from the runner that plays the tour.
        if (hooks.hostCommand) {
            runner.reset();
            runner = std::make_unique<TourRunner>(dir.path() + "pictures", out, nullptr, std::move(hooks));
        }
        const double before = runner->engineSeconds();
        int status = runner->run(script, "t.tour");
        // Frames last 1/24 s, so 0.25 s gives 6. Rounding is needed because summed fractions may
        // end just below the whole number, which a plain cast would cut to 5.
        frames = std::lround((runner->engineSeconds() - before) * 24);
        return status;
    }
    std::string output() {
        // Without the flush the buffer and its size may lack the latest lines.
        std::fflush(out);
        return std::string(outText, outSize);
    }

    testsupport::TempDir dir;
    std::unique_ptr<TourRunner> runner;
    engine::Scene* scene = nullptr;
    engine::Label* status = nullptr;
    engine::Node* mover = nullptr;
    int clicks = 0;
    long frames = 0;
    std::FILE* out = nullptr;
    char* outText = nullptr;
    size_t outSize = 0;
};

TEST_F(TourRunnerTest, tapsByNameAndChecksWhatTheTapChanged) {
    EXPECT_EQ(run("wait exists Go within 1s\n"
                  "tap Go\n"
                  "check text Status \"clicked\"\n"
                  "check log \"clicked go\"\n"
                  "wait done Mover within 2s\n"
                  "check visible Secret no\n"),
              0)
        << output();
    // The listener ran once, so the tap was delivered as a single click.
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 100);
    // One line a step, numbered, with its outcome and times, then the summary.
    const std::string text = output();
    EXPECT_NE(text.find("  2  tap Go"), std::string::npos) << text;
    EXPECT_NE(text.find(" ok "), std::string::npos);
    EXPECT_NE(text.find("engine   1.00s"), std::string::npos) << "the mover's second, in frames: " << text;
    EXPECT_NE(text.find("tour passed: 6 steps"), std::string::npos);
}

TEST_F(TourRunnerTest, aFailingStepStopsTheTourNamingStepExpectedAndFound) {
    struct Case {
        std::string script;
        std::string failure;  // the tail of the failure line
    };
    // All cases play on the same scene, one after the other, so none may tap "Go" with success;
    // the click count at the end confirms it. The index of a tap counts from 0: "tap Go 1" asks
    // for the second node of that name, hence "at least 2 nodes". With no tap made, the log has no
    // "clicked go" and "Mover" has run no action.
    const Case cases[] = {
        {"check text Status \"busy\"\nhost exit\n",
         "step 1 (t.tour:1) check text Status \"busy\": expected text \"busy\", found \"idle\""},
        {"tap Goo\n", "step 1 (t.tour:1) tap Goo: expected a node named Goo, found none in the running scene"},
        {"tap Secret\n", "expected Secret showing, found it is hidden"},
        {"tap Go 1\n", "expected at least 2 nodes named Go showing, found 1"},
        {"check visible Secret yes\n", "expected Secret showing, found it is hidden"},
        {"check log \"clicked go\"\n", "expected a log line with \"clicked go\" since the last host command or tap"},
        {"wait done Mover within 1s\n", "found it ran no action since the last host command or tap"},
        {"wait answered buyShow within 0.1s\n", "expected answered buyShow within 0.1s, found no answer"},
        {"wait file nowhere.txt within 0.1s\n", "expected file nowhere.txt within 0.1s, found no file "},
        {"check wallet 1 2 3\n", "expected the own user's data, found none loaded yet"},
        {"host shop\n", "expected the host command to run, found no host to run it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The flush makes outSize current, so that cutting the output at this point leaves the
        // lines of this case alone.
        std::fflush(out);
        const size_t before = outSize;
        EXPECT_EQ(run(c.script), 1);
        const std::string text = output().substr(before);
        EXPECT_NE(text.find("FAILED"), std::string::npos) << text;
        EXPECT_NE(text.find("tour failed at "), std::string::npos) << text;
        EXPECT_NE(text.find(c.failure), std::string::npos) << text;
        // The first script has "host exit" after its failing check, and its absence shows that the
        // tour stopped there.
        EXPECT_EQ(text.find("host exit"), std::string::npos) << "a step after the failure ran: " << text;
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(TourRunnerTest, waitsCountEngineTimeInFramesAndGiveUpAtTheirLimit) {
    // "Later" shows 12 frames in: a wait of 0.25 s (6 frames) gives up after exactly those.
    EXPECT_EQ(run("wait visible Later within 0.25s\n"), 1);
    EXPECT_EQ(frames, 6);
    EXPECT_NE(output().find("expected visible Later within 0.25s, found it exists, hidden"), std::string::npos)
        << output();
    // The same tour with room for it: it holds on the 12th frame and no later.
    EXPECT_EQ(run("wait visible Later within 1s\nwait hidden Secret\n"), 0) << output();
    EXPECT_EQ(frames, 6);  // 6 more, 12 in all
    // A pause lets exactly its time pass.
    EXPECT_EQ(run("pause 2s\n"), 0);
    // The count starts anew with each run, so this is the pause alone: 2 s at 24 frames a second.
    EXPECT_EQ(frames, 48);
}

TEST_F(TourRunnerTest, hostStepsGoThroughTheHookWithTheirWords) {
    std::string seen;
    TourRunner::Hooks hooks;
    // The lambda refers to seen, while the fixture keeps the runner that holds it until TearDown,
    // so it must not be called after this test's body has ended.
    hooks.hostCommand = [&](const TourStep& step, std::string& error) {
        seen += step.what;
        for (const std::string& a : step.args) seen += " " + a;
        seen += ";";
        if (step.what == "shop") {
            // The text set here comes back as the "found" part of the failure line.
            error = "no dress-up zone here";
            return false;
        }
        return true;
    };
    EXPECT_EQ(run("host chat 1 2\nhost play a.xml 2 0 5 6\nhost shop\nhost exit\n", hooks), 1);
    // "shop" was handed over and refused; "exit" is missing because the tour ended at the refusal.
    EXPECT_EQ(seen, "chat 1 2;play a.xml 2 0 5 6;shop;");
    // Each command that ran is followed by the frame in which the scene it asked for starts.
    EXPECT_EQ(frames, 2);
    EXPECT_NE(output().find("expected the host command to run, found no dress-up zone here"), std::string::npos);
}

TEST_F(TourRunnerTest, aLogCheckLooksAtWhatCameAfterTheLastActionOrFromTheStart) {
    // Logged between the building of the runner in SetUp and the tour, so the runner's log already
    // holds it when the check looks.
    engine::log("started up");
    EXPECT_EQ(run("check log \"started up\"\n"), 0) << "before any action the whole log counts: " << output();
    // The tap moves the starting point of log checks. "clicked go" comes after it and is found,
    // while "started up" is now too old, so the check that passed a moment ago fails as step 3.
    EXPECT_EQ(run("tap Go\ncheck log \"clicked go\"\ncheck log \"started up\"\n"), 1);
    EXPECT_NE(output().find("step 3 (t.tour:3) check log \"started up\": expected a log line"), std::string::npos)
        << output();
}

TEST_F(TourRunnerTest, aPictureIsTheFrameOfThatMomentSavedAsPng) {
    ASSERT_EQ(run("picture one.png\n"), 0) << output();
    engine::Image picture;
    // The picture lands in the folder given to the runner, under the name from the step. The test
    // does not create that folder itself.
    ASSERT_TRUE(picture.loadPNG(dir.path() + "pictures/one.png"));
    const engine::Image& frame = engine::Director::getInstance()->getOpenGLView()->getFrame();
    EXPECT_EQ(picture.width(), frame.width());
    EXPECT_EQ(picture.height(), frame.height());
    // Opaque red, with alpha and red full and green and blue zero. The point is near a corner,
    // away from the label and the button.
    EXPECT_EQ(picture.pixel(1, 1), 0xffff0000u) << "the red backdrop";
    EXPECT_EQ(frames, 1) << "one frame drawn for the picture";
}

TEST_F(TourRunnerTest, theLogGoesToItsFileThroughTheHostLogForTheTourOnly) {
    // The fixture's runner holds the host log, so it has to go before the test can start from a
    // log nobody has taken.
    runner.reset();
    using engine::HostLogBuffer;
    ASSERT_FALSE(HostLogBuffer::installed());
    char* text = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    ASSERT_NE(file, nullptr);
    {
        // The inner block sets the tour's lifetime: its destructor at the closing brace gives the
        // log back, which the checks after the block depend on.
        TourRunner tour(dir.path() + "pictures", out, file, TourRunner::Hooks{});
        EXPECT_TRUE(HostLogBuffer::installed());
        engine::log("during the tour");
        // A line with a level and a tag is written to the file as "I/NATIVE: a tagged line",
        // whereas engine::log's text goes in without a prefix.
        engine::writeLogLine({engine::LOG_INFO, "NATIVE", "a tagged line"});
        TourScript script;
        std::string error;
        ASSERT_TRUE(script.parse("check log \"a tagged\"\n", "t.tour", error)) << error;
        // This tour has no tap or host command, so its log check covers lines written before run()
        // was called.
        EXPECT_EQ(tour.run(script, "t.tour"), 0) << output();
    }
    // The log is given back: what comes after reaches neither the file nor the kept lines.
    EXPECT_FALSE(HostLogBuffer::installed());
    testing::internal::CaptureStderr();
    engine::log("after the tour");
    // With the buffer gone, engine::log writes to stderr again, which shows that the line went
    // somewhere else and was not just lost.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after the tour\n");
    std::fflush(file);
    // The stream is still open here, so the runner does not close the log file it was given; that
    // is left to the caller.
    EXPECT_EQ(std::string(text, size), "during the tour\nI/NATIVE: a tagged line\n");
    std::fclose(file);
    std::free(text);

    // A host that keeps its log in the buffer keeps it there after a tour.
    HostLogBuffer::install();
    { TourRunner tour(dir.path() + "pictures", out, nullptr, TourRunner::Hooks{}); }
    // The buffer was installed before this runner was built, so the runner must not take it away
    // when it ends.
    EXPECT_TRUE(HostLogBuffer::installed());
    // The buffer is process-wide, so it is removed again for the tests that follow.
    HostLogBuffer::uninstall();
}

}  // namespace
