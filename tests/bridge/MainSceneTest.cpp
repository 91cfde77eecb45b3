// The idle first scene: the seed record database put in place once, and the one test menu.
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/node/Scene.h"
#include "src/bridge/MainScene.h"
#include "src/zone/MainAnimationController.h"
#include "tests/bridge/StartUpFixture.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MainSceneTest : public StartUpFixture {};

}  // namespace

TEST_F(MainSceneTest, SeedDatabaseIsCopiedOnlyWhenTheWritableCopyIsMissing) {
    // The two databases differ in their marker, so the bytes found later tell which one is there.
    // The checks matter because sqliteBytes returns an empty string on failure, and a missing file
    // also reads as empty.
    const std::string seed = sqliteBytes("seed-record");
    const std::string ownCopy = sqliteBytes("the user's own records");
    ASSERT_FALSE(seed.empty());
    ASSERT_NE(seed, ownCopy);
    enum class Writable { Nothing, EmptyFolder, OwnCopy };
    struct Case {
        const char* name;
        bool packagedSeed;
        Writable before;
        // What database/SkinDataBase.db holds afterwards; nullptr: neither it nor its folder exists.
        const std::string* after;
    };
    const Case cases[] = {
        {"a packaged seed and no writable copy: copied byte for byte", true, Writable::Nothing, &seed},
        {"the folder exists but not the file: copied", true, Writable::EmptyFolder, &seed},
        {"a writable copy exists: never overwritten", true, Writable::OwnCopy, &ownCopy},
        {"no packaged seed: nothing is created", false, Writable::Nothing, nullptr},
        {"no packaged seed, an own copy: kept", false, Writable::OwnCopy, &ownCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so no copy made by one case can be taken for the user's own
        // copy in the next.
        testsupport::TempDir packagedRoot, writableRoot;
        engine::FileUtils::getInstance()->setSearchPaths({packagedRoot.path()});
        engine::FileUtils::getInstance()->setWritablePath(writableRoot.path());
        if (c.packagedSeed) {
            ASSERT_TRUE(bridgetest::writeFile(packagedRoot.path() + "SkinDataBase.db", seed));
        }
        const std::string folder = writableRoot.path() + "database";
        // An own copy needs the folder as well, so both states other than Nothing create it.
        if (c.before != Writable::Nothing) {
            ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(folder));
        }
        if (c.before == Writable::OwnCopy) {
            ASSERT_TRUE(bridgetest::writeFile(folder + "/SkinDataBase.db", ownCopy));
        }

        // Creating the scene is enough to trigger the copy; it is never run here.
        ASSERT_NE(MainScene::createScene(), nullptr);
        if (c.after) {
            EXPECT_EQ(bridgetest::readFile(folder + "/SkinDataBase.db"), *c.after);
        } else {
            // Without a seed, even the folder must stay absent, so no empty database directory is
            // left behind.
            EXPECT_FALSE(bridgetest::exists(folder));
        }
        // No temporary file may remain next to the database, whether or not a copy was made.
        EXPECT_FALSE(bridgetest::exists(folder + "/SkinDataBase.db.tmp"));
        // Frees the scene of this case before its folders are removed at the end of the loop body.
        engine::AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(MainSceneTest, ShowsTheTestMenuAndNothingElse) {
    engine::FileUtils::getInstance()->setSearchPaths({generatedApp()});
    engine::Scene* scene = MainScene::createScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    auto* layer = dynamic_cast<MainScene*>(scene->getChildren().front());
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildren().size(), 1u);
    // The child is the shared controller itself, not a menu made for this scene.
    EXPECT_EQ(layer->getChildren().front(), MainAnimationController::GetInstance());
    EXPECT_EQ(bridgetest::countNamed(scene, "Menu"), 1);
    // The packaged seed of the generated content came along.
    EXPECT_EQ(bridgetest::readFile(writable.path() + "database/SkinDataBase.db"),
              bridgetest::readFile(generatedApp() + "SkinDataBase.db"));
}

TEST_F(MainSceneTest, ALaterMainSceneTakesTheMenuOverWithoutASecondOne) {
    engine::FileUtils::getInstance()->setSearchPaths({generatedApp()});
    engine::Scene* first = MainScene::createScene();
    ASSERT_NE(first, nullptr);
    engine::Director::getInstance()->replaceScene(first);
    testsupport::stepFrames(2);
    ASSERT_TRUE(MainAnimationController::GetInstance()->isRunning());

    engine::Scene* second = MainScene::createScene();
    ASSERT_NE(second, nullptr);
    // The menu moves as soon as the second scene is created, while the first is still the running
    // one. A single shared node can have one parent, so the first scene has lost it before it is
    // replaced.
    EXPECT_EQ(bridgetest::countNamed(first, "Menu"), 0);
    EXPECT_EQ(bridgetest::countNamed(second, "Menu"), 1);
    EXPECT_EQ(MainAnimationController::GetInstance()->getParent(), second->getChildren().front());
    engine::Director::getInstance()->replaceScene(second);
    testsupport::stepFrames(2);
    EXPECT_EQ(bridgetest::countNamed(engine::Director::getInstance()->getRunningScene(), "Menu"), 1);
    // The move must not leave the menu stopped: once the second scene runs, its menu runs too.
    EXPECT_TRUE(MainAnimationController::GetInstance()->isRunning());
    // The menu has to leave its old parent before it is added to the new one, or the engine would
    // log this complaint.
    EXPECT_FALSE(log.contains("already has the parent"));
}
