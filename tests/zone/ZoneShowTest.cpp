// The zone show: a user's avatar in the saved outfit on the worn background, and the background
// singleton that places and forgets its layer.
#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserDataList.h"
#include "src/resource/DataManager.h"
#include "src/zone/BackGround.h"
#include "src/zone/ZoneShow.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/zone/ZoneTestFixture.h"

namespace {

class ZoneShowTest : public ZoneTestFixture {
protected:
    // Opens the show of `uid` and waits until its avatar wears the user's outfit and no download
    // runs any more.
    ZoneShow* openShow(int uid) {
        runScene(ZoneShow::createScene(uid));
        ZoneShow* show = runningLayer<ZoneShow>();
        EXPECT_NE(show, nullptr);
        if (!show) return nullptr;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return show->getArmature() && dressedAs(show->getArmature(), uid) &&
                       testsupport::downloadJobsBusy() == 0;
            },
            30));
        return show;
    }
    static std::string pictureOf(engine::Sprite* sprite) {
        return sprite && sprite->getTexture()
                   ? engine::TextureCache::getInstance()->getTextureFilePath(sprite->getTexture())
                   : std::string();
    }
    static bool endsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
};

}  // namespace

TEST_F(ZoneShowTest, BackgroundFollowsTheWornBackgroundDress) {
    const struct {
        const char* what;
        int uid;
        bool failFetch;
        const char* picture;  // "" none
    } cases[] = {
        {"a background that cannot be fetched shows the local picture", kBoy, true, "ui/bg_01.png"},
        {"a worn background shows its bg.png", kBoy, false, "AnimatonData/skindata/1003/bg.png"},
        {"no worn background: no background at all", kGirl, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server->reset());
        if (c.failFetch) {
            ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/comm/res/1003", 404)));
        }
        log.clear();
        ZoneShow* show = openShow(c.uid);
        ASSERT_NE(show, nullptr);
        BaseArmature* avatar = show->getArmature();
        EXPECT_EQ(show->getChildByName("FirstArmature"), avatar);
        EXPECT_EQ(avatar->getLocalZOrder(), 2);
        EXPECT_EQ(avatar->getPosition(), engine::Vec2(200, 750));
        // The background dress never reaches the avatar.
        EXPECT_EQ(avatar->getSkinData().count("10"), 0u);
        if (!*c.picture) {
            EXPECT_EQ(show->getChildByName("BackgroundLayer"), nullptr);
            for (const std::string& t : log.texts())
                if (t.rfind("fid 10 ", 0) == 0) EXPECT_EQ(t.find(" isShow 1"), std::string::npos) << t;
            continue;
        }
        // The background's answer comes after its download ended.
        auto* layer = dynamic_cast<engine::Layer*>(show->getChildByName("BackgroundLayer"));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            layer = dynamic_cast<engine::Layer*>(show->getChildByName("BackgroundLayer"));
            return layer != nullptr;
        }));
        EXPECT_TRUE(log.contains("fid 10 pid 1003 isShow 1"));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), 0);
        ASSERT_EQ(layer->getChildrenCount(), 1u);
        auto* picture = dynamic_cast<engine::Sprite*>(layer->getChildren()[0]);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(endsWith(pictureOf(picture), c.picture)) << pictureOf(picture);
        EXPECT_EQ(picture->getPosition(), engine::Vec2(360, 640));
    }
}

TEST_F(ZoneShowTest, LogsEveryOwnedDressInAscendingPid) {
    ZoneShow* show = openShow(kGirl);
    ASSERT_NE(show, nullptr);
    std::vector<std::string> lines;
    // rfind with position 0 matches only at the start of the text, so this keeps lines that begin
    // with "fid " and also carry the isShow field.
    for (const std::string& t : log.texts())
        if (t.rfind("fid ", 0) == 0 && t.find(" isShow ") != std::string::npos) lines.push_back(t);
    const auto shows = UserDataList::GetInstance()->getUserData(kGirl)->getUserShowMap();
    // The user-shows parse logs each show once, then the show once more as it dresses.
    ASSERT_EQ(lines.size(), 2 * shows.size());
    size_t i = shows.size();
    for (const auto& [pid, s] : shows) {
        EXPECT_EQ(lines[i++], "fid " + std::to_string(s.fid) + " pid " + std::to_string(pid) + " isShow " +
                                  std::to_string(s.isShow));
    }
}

TEST_F(ZoneShowTest, LeavingWithRepliesAndDownloadsInFlightReachesNothing) {
    const struct {
        const char* what;
        const char* slowPath;
    } cases[] = {
        {"user info in flight", kUserInfoPath},
        {"user shows in flight", kUserShowsPath},
        {"the background package in flight", "/comm/res/1003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server->reset());
        ASSERT_TRUE(engine::FileUtils::getInstance()->removeDirectory(dir.path() + "AnimatonData") || true);
        ASSERT_TRUE(server->setFault(testsupport::DevServerFault::held(c.slowPath)));
        runScene(ZoneShow::createScene(kBoy));
        ASSERT_NE(runningLayer<ZoneShow>(), nullptr);
        // The earlier steps answer; the slow one is held at the server.
        const auto asked = [&] {
            for (const auto& r : server->requests())
                if (r.path.rfind(c.slowPath, 0) == 0) return true;
            return false;
        };
        ASSERT_TRUE(testsupport::waitUntil(asked, 30));
        runScene(engine::Scene::create());
        testsupport::stepFrames(1);
        EXPECT_EQ(runningLayer<ZoneShow>(), nullptr);
        // Whatever comes now finds the show gone.
        ASSERT_TRUE(server->clearFaults());
        EXPECT_TRUE(testsupport::waitUntilQuiet(30));
        EXPECT_EQ(BackGround::GetInstance()->getLayer(), nullptr);
    }
}

TEST_F(ZoneShowTest, BackgroundSingletonForgetsALayerThatEnded) {
    BackGround* bg = BackGround::GetInstance();
    // A null host leaves no layer.
    EXPECT_FALSE(bg->createBackground("ui/bg_01.png", nullptr, 0));
    EXPECT_EQ(bg->getLayer(), nullptr);

    engine::Scene* first = engine::Scene::create();
    runScene(first);
    ASSERT_TRUE(bg->createBackground("ui/bg_01.png", first, 0));
    engine::Layer* layer = bg->getLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(first->getChildByName("BackgroundLayer"), layer);
    // A second background replaces the first layer.
    ASSERT_TRUE(bg->createBackground("ui/bg_01.png", first, 3));
    // The old layer may be freed by now, so its pointer is only compared and never followed.
    EXPECT_NE(bg->getLayer(), layer);
    // One child shows that the first layer was taken off the scene, not covered by the second.
    EXPECT_EQ(first->getChildrenCount(), 1u);
    EXPECT_EQ(bg->getLayer()->getLocalZOrder(), 3);

    // Changing a sprite: an empty path keeps the picture.
    engine::Sprite* sprite = bg->getSprite();
    ASSERT_NE(sprite, nullptr);
    engine::Texture2D* before = sprite->getTexture();
    bg->changeBackground(sprite, "");
    EXPECT_EQ(sprite->getTexture(), before);
    // A null sprite has to be accepted; the call passes by returning.
    bg->changeBackground(nullptr, "ui/bg_01.png");

    // The scene ends: the layer ends with it and the singleton forgets it.
    runScene(engine::Scene::create());
    testsupport::stepFrames(2);
    EXPECT_EQ(bg->getLayer(), nullptr);
    // Both calls run with no layer left and must cope with that; there is nothing to compare
    // afterwards.
    bg->setBackgroundVisble(false);
    bg->clearBackground();
}
