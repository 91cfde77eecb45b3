// Start-up of the application object, and what going to the background and back does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/action/MoveBy.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/JvmEngineHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/bridge/MKApplication.h"
#include "src/bridge/MainScene.h"
#include "src/common/MKSettings.h"
#include "src/zone/ZoneExits.h"
#include "tests/bridge/StartUpFixture.h"

namespace {

// Gives start-up a packaged seed database to install and a director whose state differs from what
// start-up should leave. The log, the search paths and the writable folder can then show what the
// launch did.
class MKApplicationTest : public StartUpFixture {
protected:
    // The 0 keeps a driver already chosen in the environment. Otherwise SDL's dummy driver lets
    // sounds play on a machine without an audio device.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

    void SetUp() override {
        StartUpFixture::SetUp();
        // The settings are shared by the whole process and a launch writes its arguments into
        // them, so a copy is kept for TearDown.
        _settings = MKSettings::current();
        // Replaces the whole list, so a test knows exactly which two paths stand before the one
        // that start-up adds.
        engine::FileUtils::getInstance()->setSearchPaths({packaged.path(), generatedApp()});
        seed = sqliteBytes("packaged seed");
        ASSERT_TRUE(bridgetest::writeFile(packaged.path() + "SkinDataBase.db", seed));
        // What start-up must change, set to something else.
        engine::Director* director = engine::Director::getInstance();
        // The checks after a launch expect 1/24, no statistics and 8, 8, 8, 8, 24, 8 bits. With
        // 1/60, statistics on and 5, 6, 5, 0, 0, 0 set here, none of them can pass on a value that
        // was there already.
        director->setAnimationInterval(1.0 / 60);
        director->setDisplayStats(true);
        engine::GLContextAttrs other;
        other.redBits = other.blueBits = 5;
        other.greenBits = 6;
        other.alphaBits = other.depthBits = other.stencilBits = 0;
        engine::GLView::setGLContextAttrs(other);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the settings first, then the base.
        MKSettings::current() = _settings;
        StartUpFixture::TearDown();
    }

    // Start-up, with drawing off from the first frame (the suite needs no 720x1280 pictures).
    bool launch(MKApplication& app) {
        // The result is kept rather than returned at once, so drawing goes off after a failed
        // launch too.
        const bool ok = app.launch();
        engine::Director::getInstance()->setDrawingEnabled(false);
        return ok;
    }

    static size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
        // A line that is not there gives lines.size(), which is why callers check the index
        // against the size before they compare two positions.
        return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }

    // The bytes of the packaged database, to compare with the copy that start-up puts under the
    // writable path.
    std::string seed;

private:
    MKSettings _settings;
};

// Describes a folder tree as "path:size" for a file and "path:dir" for a folder. Two equal sets
// mean that nothing was added, removed or resized between the two calls; contents are not
// compared.
std::set<std::string> filesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files.insert(entry.path().string() + ":" +
                     (entry.is_regular_file() ? std::to_string(entry.file_size()) : std::string("dir")));
    return files;
}

}  // namespace

TEST_F(MKApplicationTest, WithoutAViewStartUpMakesItsOwnAndRunsTheIdleScene) {
    engine::Director* director = engine::Director::getInstance();
    // With no view set, start-up has to make one; the name, frame size and zoom checked below are
    // its own choice.
    director->setOpenGLView(nullptr);
    MKApplication app;
    ASSERT_TRUE(launch(app));

    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    // Compared as one list, so a failure prints all six values together, in the order red, green,
    // blue, alpha, depth, stencil.
    EXPECT_EQ((std::vector<int>{attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits,
                                attrs.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    engine::GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "MoReka 1.0");
    EXPECT_EQ(view->getFrameSize().width, 720);
    EXPECT_EQ(view->getFrameSize().height, 1280);
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 0.7f);
    EXPECT_EQ(view->getDesignResolutionSize().width, 720);
    EXPECT_EQ(view->getDesignResolutionSize().height, 1280);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::EXACT_FIT);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 24);

    const std::vector<std::string> lines = shownLines(log);
    const std::string writablePath = engine::FileUtils::getInstance()->getWritablePath();
    // The space at the end belongs to the line: the search is for the whole line, so without it
    // the line would not be found.
    const size_t glview = indexOf(lines, "I/NATIVE: glview.w = 720; glview.h = 1280 ");
    const size_t papapa = indexOf(lines, "papapa " + writablePath);
    ASSERT_LT(glview, lines.size());
    ASSERT_LT(papapa, lines.size());
    // The view is reported before the writable path.
    EXPECT_LT(glview, papapa);
    // The writable path is added behind the paths already there, so packaged files are looked up
    // first.
    EXPECT_EQ((engine::FileUtils::getInstance()->getSearchPaths()),
              (std::vector<std::string>{packaged.path(), generatedApp(), writablePath}));

    // The idle scene runs from the first frame, with the seed in place (not an empty database
    // that a record store would have made) and the bone data loaded.
    testsupport::stepFrames(1);
    engine::Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<MainScene*>(running->getChildren().front()), nullptr);
    EXPECT_EQ(bridgetest::countNamed(running, "Menu"), 1);
    EXPECT_EQ(bridgetest::readFile(writable.path() + "database/SkinDataBase.db"), seed);
    EXPECT_FALSE(MKItemData::MKItemDataManager::GetInstance()->getTypeBones().empty());

    // The dress-up zone's way back leads to a new idle scene.
    engine::Scene* idle = ZoneExits::GetInstance()->makeIdleScene();
    ASSERT_NE(idle, nullptr);
    EXPECT_NE(idle, running);
    EXPECT_NE(dynamic_cast<MainScene*>(idle->getChildren().front()), nullptr);
    // Tests only that a handler has been set; it is not called here.
    EXPECT_TRUE(bool(ZoneExits::GetInstance()->shopSceneLeft));
}

TEST_F(MKApplicationTest, AViewTheHostSuppliedKeepsItsFrameAndZoom) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* supplied = engine::GLView::create("host view");
    // Neither 360x640 nor 1.5 is what start-up gives a view of its own (720x1280 at 0.7), so an
    // overwritten value would show.
    supplied->setFrameSize(360, 640);
    supplied->setFrameZoomFactor(1.5f);
    director->setOpenGLView(supplied);
    MKApplication app;
    ASSERT_TRUE(launch(app));

    EXPECT_EQ(director->getOpenGLView(), supplied);
    EXPECT_EQ(supplied->getViewName(), "host view");
    EXPECT_EQ(supplied->getFrameSize().width, 360);
    EXPECT_EQ(supplied->getFrameSize().height, 640);
    EXPECT_FLOAT_EQ(supplied->getFrameZoomFactor(), 1.5f);
    EXPECT_EQ(countShown(log, "I/NATIVE: glview.w = 360; glview.h = 640 "), 1u);
    // The rest of start-up as ever.
    EXPECT_EQ(supplied->getDesignResolutionSize().width, 720);
    EXPECT_EQ(supplied->getDesignResolutionSize().height, 1280);
    EXPECT_EQ(supplied->getResolutionPolicy(), engine::ResolutionPolicy::EXACT_FIT);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 24);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().back(),
              engine::FileUtils::getInstance()->getWritablePath());
}

TEST_F(MKApplicationTest, TheLaunchArgumentsReachTheSettingsAndTheWritablePathReachesTheEngine) {
    testsupport::TempDir other;
    MKApplication app;
    // One argument for the path, one for the user and one that is no setting. The last is reported
    // in the log and does not fail the launch.
    app.setLaunchArguments({"--writable-path=" + other.path(), "--uid=42", "--no-such-setting=1"});
    ASSERT_TRUE(launch(app));
    EXPECT_EQ(MKSettings::current().myUserId, 42);
    EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), other.path());
    EXPECT_EQ(countShown(log, "papapa " + other.path()), 1u);
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().back(), other.path());
    EXPECT_TRUE(log.contains("launch argument --no-such-setting=1 is not a setting"));
    // The seed went to the writable path of the settings.
    EXPECT_EQ(bridgetest::readFile(other.path() + "database/SkinDataBase.db"), seed);
    // The fixture's own writable folder must stay without a database, which shows that the path
    // was switched before the seed was copied.
    EXPECT_FALSE(bridgetest::exists(writable.path() + "database"));
}

TEST_F(MKApplicationTest, BackgroundStopsTheFramesAndForegroundStartsThemWithNothingElseChanged) {
    MKApplication app;
    ASSERT_TRUE(launch(app));
    testsupport::stepFrames(1);
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    engine::Node* walker = engine::Node::create();
    scene->getChildren().front()->addChild(walker);
    // 480 units in 2 seconds is 240 a second, or 10 for each frame of 1/24 second. The walk is
    // long enough to be still under way at the end of the test.
    walker->runAction(engine::MoveBy::create(2.0f, engine::Vec2(480, 0)));
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The sound is started to show that neither call touches it: it must be playing after both.
    const engine::AudioEngine::Handle sound = audio->play2d(generatedApp() + "sound/hello.wav", true);
    ASSERT_NE(sound, engine::AudioEngine::kInvalidHandle);
    testsupport::stepFrames(6);
    const float x = walker->getPosition().x;
    EXPECT_GT(x, 0);
    // Position, frame count and files are all taken with no frame in between, so they describe the
    // same moment.
    const unsigned long long frames = director->getTotalFrames();
    const std::set<std::string> files = filesUnder(writable.path());

    app.enterBackground();
    // Frames are asked for while the application is in the background; the unchanged count below
    // shows that none of them ran.
    testsupport::stepFrames(12);
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_FLOAT_EQ(walker->getPosition().x, x);
    EXPECT_EQ(audio->getState(sound), engine::AudioEngine::State::Playing);
    EXPECT_EQ(filesUnder(writable.path()), files);

    app.enterForeground();
    EXPECT_TRUE(director->isAnimating());
    testsupport::stepFrames(6);
    EXPECT_EQ(director->getTotalFrames(), frames + 6);
    EXPECT_EQ(director->getRunningScene(), scene);
    // The paused time does not count: the first frame back has no time, then the walk goes on
    // from where it stood, one frame at a time.
    EXPECT_NEAR(walker->getPosition().x, x + 480.0f * 5 / 48, 0.5f);
    EXPECT_EQ(audio->getState(sound), engine::AudioEngine::State::Playing);
    EXPECT_EQ(filesUnder(writable.path()), files);
    // Stopped here so that it does not play on into the next test.
    audio->stop(sound);
}

namespace {

// The application with a first scene that cannot be built.
class NoFirstScene : public MKApplication {
protected:
    // A null scene makes the launch fail at this step, while the steps before it run as usual.
    engine::Scene* createFirstScene() override { return nullptr; }
};

}  // namespace

TEST_F(MKApplicationTest, AFirstSceneThatCannotBeBuiltFailsTheStartUpAndTheStartCanBeTriedAgain) {
    engine::JvmEngineHost host;
    int made = 0;
    // Called once for each start: the first application cannot build its scene, the second is the
    // real one. The counter lets the test check that the second start asked for a new application
    // instead of using the failed one again.
    host.setApplicationFactory([&made]() -> std::unique_ptr<engine::Application> {
        if (++made == 1) return std::make_unique<NoFirstScene>();
        return MKApplication::create();
    });
    engine::Director* director = engine::Director::getInstance();
    ASSERT_EQ(director->getRunningScene(), nullptr);

    EXPECT_FALSE(host.start(0, 0, "", "", {}));
    EXPECT_FALSE(host.started());
    // Each layer writes its own line once: the application names the cause, the host the result.
    EXPECT_EQ(log.count("MKApplication: the main scene could not be built"), 1u);
    EXPECT_EQ(log.count("JvmEngineHost: the application's launch failed; the engine has not started"), 1u);
    // Nothing after the first scene ran: no scene, no bone data.
    EXPECT_EQ(host.stepFrames(1), 0);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(MKItemData::MKItemDataManager::GetInstance()->getTypeBones().empty());

    // The same host object is started again, so the failed attempt must have left nothing that
    // blocks a second one.
    ASSERT_TRUE(host.start(0, 0, "", "", {}));
    director->setDrawingEnabled(false);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(host.stepFrames(1), 1);
    engine::Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<MainScene*>(running->getChildren().front()), nullptr);
    EXPECT_FALSE(MKItemData::MKItemDataManager::GetInstance()->getTypeBones().empty());
    // The failed start may have come as far as the seed; after the second the database must still
    // match it.
    EXPECT_EQ(bridgetest::readFile(writable.path() + "database/SkinDataBase.db"), seed);
}
