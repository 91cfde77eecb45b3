/*
 * Checks the tool service's screen captures and price badge against a real scene, and the check on
 * relative paths by itself. A capture test places coloured blocks, asks for a capture, steps one
 * frame so that the file is written, then compares the reported paths and reads pixels back from
 * the PNG. The fixture fixes the wall clock, so time-stamped names can be predicted, and gives
 * each test new folders and a new service. Its teardown also checks that no engine object outlives
 * the test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Label.h"
#include "engine/node/LayerColor.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "src/common/IDSSingleton.h"
#include "src/tools/RelativePath.h"
#include "src/tools/ToolManager.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// A running scene, a fresh writable path and package folder with the three currency pictures
// (real PNGs of known widths), a fresh service, the wall clock at a known time.
class ToolManagerCaptureTest : public ::testing::Test {
protected:
    // The half is exact in binary, so printing sixteen fraction digits gives a 5 and fifteen
    // zeros, as kStamp expects.
    static constexpr double kNow = 1766700000.5;

    void SetUp() override {
        // Objects still waiting in the pool from earlier work would be counted as alive now and be
        // gone by TearDown, which compares for equality.
        engine::AutoreleasePool::getInstance()->clear();
        liveAtStart = engine::Ref::liveCount();
        files->setWritablePath(writable.path());
        files->setSearchPaths({package.path()});
        // The three widths differ so that the badge test can tell from a sprite's width which
        // picture it shows.
        picture("icon/diamond_icon.png", 20, 0xff3d7be0u);
        picture("icon/lolipop_icon.png", 30, 0xfff07ab8u);
        picture("icon/kubi_icon.png", 40, 0xfff2a531u);
        std::filesystem::create_directories(package.path() + "language");
        FILE* table = std::fopen((package.path() + ToolManager::LANGUAGE_FILE).c_str(), "w");
        ASSERT_NE(table, nullptr);
        std::fputs("{}", table);
        std::fclose(table);
        // Drops any service left from before; the table and pictures are already in place when
        // GetInstance makes the new one.
        IDSSingleton<ToolManager>::ResetForTests();
        engine::Director::getInstance()->setWallClock([] { return kNow; });
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        // The scene switch happens inside the main loop, so one frame is needed before the scene
        // is the running one.
        testsupport::stepFrames(1);
        tools = IDSSingleton<ToolManager>::GetInstance();
        tools->screenSetCallBackFunc([this](const std::string& path) { reported.push_back(path); });
    }
    // Everything that may hold a node or a texture is let go before the count: the capture list,
    // the service, the running scene, then the texture cache. The comparison must stay last, or
    // objects about to be freed would be reported as leaks. The service pointer must not be used
    // after the reset.
    void TearDown() override {
        tools->screenCaptureNodeListClear();
        IDSSingleton<ToolManager>::ResetForTests();
        engine::Director::getInstance()->setWallClock({});
        testsupport::resetEngine();
        engine::TextureCache::destroyInstance();
        files->setSearchPaths({});
        EXPECT_EQ(engine::Ref::liveCount(), liveAtStart) << "objects made by the test are still alive";
    }
    void picture(const std::string& name, int width, uint32_t argb) {
        engine::Image image(width, 24);
        // The pixels are ARGB with the alpha in the top byte, so the 0xff that starts each colour
        // makes the picture opaque.
        for (int i = 0; i < width * 24; ++i) image.data()[i] = argb;
        std::filesystem::create_directories(std::filesystem::path(package.path() + name).parent_path());
        ASSERT_TRUE(image.savePNG(package.path() + name));
    }
    // A filled rectangle standing in the scene.
    engine::LayerColor* block(float x, float y, float w, float h, const engine::Color4B& colour) {
        // The scene keeps the layer alive after the pool drains; the returned pointer is good for
        // as long as something holds the layer.
        engine::LayerColor* layer = engine::LayerColor::create(colour, w, h);
        layer->setPosition(x, y);
        scene->addChild(layer);
        return layer;
    }
    static engine::Image readBack(const std::string& path) {
        engine::Image image;
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
        // After a failed load the caller goes on with the image as it is.
        EXPECT_TRUE(image.loadPNG(path)) << path;
        return image;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Members of the fixture, so each test has its own two folders, removed only after TearDown
    // has run.
    testsupport::TempDir writable, package;
    engine::Scene* scene = nullptr;
    ToolManager* tools = nullptr;
    std::vector<std::string> reported;
    long liveAtStart = 0;
};

const std::string kStamp = "1766700000.5000000000000000screenshot.png";

}  // namespace

TEST_F(ToolManagerCaptureTest, TimeStampedNamesCarrySixteenFractionDigits) {
    EXPECT_EQ(tools->screenGetFileName(), "/" + kStamp);
    // 12.25 is exact in binary as well, so the expected digits do not depend on rounding.
    engine::Director::getInstance()->setWallClock([] { return 12.25; });
    EXPECT_EQ(tools->screenGetFileName(), "/12.2500000000000000screenshot.png");
}

// The list is drawn in order, emptied, written after the frame's drawing under "screen/" with a
// time-stamped name, and the callback hears the full path.
TEST_F(ToolManagerCaptureTest, ListCaptureSavesUnderTheScreenFolder) {
    tools->screenCaptureNodeListAdd(block(0, 0, 100, 100, engine::Color4B(255, 0, 0, 255)));
    tools->screenCaptureNodeListAdd(block(50, 50, 100, 100, engine::Color4B(0, 0, 255, 255)));
    EXPECT_EQ(tools->screenCaptureNodeCount(), 2u);
    // An empty name asks for the time-stamped one.
    ASSERT_TRUE(tools->screenCaptureNodeList(""));
    EXPECT_EQ(tools->screenCaptureNodeCount(), 0u);
    EXPECT_TRUE(reported.empty()) << "the file is written with the frame";
    testsupport::stepFrames(1);
    const std::string path = writable.path() + "screen/" + kStamp;
    ASSERT_EQ(reported, std::vector<std::string>{path});
    engine::Image image = readBack(path);
    // The capture has the full design size, although the test's frame is only 72 x 128.
    ASSERT_EQ(image.width(), 720);
    ASSERT_EQ(image.height(), 1280);
    // Point (10, 10) lies in the red square alone, and (400, 400) below lies in neither square.
    EXPECT_EQ(rendertest::at(image, 10, 10), rendertest::RED);
    EXPECT_EQ(rendertest::at(image, 120, 120), rendertest::BLUE) << "the second node is drawn over the first";
    EXPECT_EQ(rendertest::alphaOf(rendertest::at(image, 400, 400)), 0u) << "no clearing: transparent";
}

TEST_F(ToolManagerCaptureTest, TheSameNameTwiceReplacesThePicture) {
    engine::LayerColor* layer = block(0, 0, 50, 50, engine::Color4B(255, 0, 0, 255));
    tools->screenCaptureNodeListAdd(layer);
    ASSERT_TRUE(tools->screenCaptureNodeList("same.png"));
    testsupport::stepFrames(1);
    layer->setColor(engine::Color3B(0, 255, 0));
    // The first capture emptied the list, so the layer has to be added again.
    tools->screenCaptureNodeListAdd(layer);
    ASSERT_TRUE(tools->screenCaptureNodeList("same.png"));
    testsupport::stepFrames(1);
    const std::string path = writable.path() + "screen/same.png";
    // Both saves are reported although they share one file; the green pixel shows that the second
    // picture is the one left.
    EXPECT_EQ(reported, (std::vector<std::string>{path, path}));
    EXPECT_EQ(rendertest::at(readBack(path), 10, 10), rendertest::GREEN);
}

TEST_F(ToolManagerCaptureTest, AfterAClearTheCaptureIsTransparent) {
    // Red covers the whole design area, so if the clear did nothing, every sampled pixel would be
    // opaque.
    tools->screenCaptureNodeListAdd(block(0, 0, 720, 1280, engine::Color4B(255, 0, 0, 255)));
    tools->screenCaptureNodeListClear();
    ASSERT_TRUE(tools->screenCaptureNodeList("empty.png"));
    testsupport::stepFrames(1);
    engine::Image image = readBack(writable.path() + "screen/empty.png");
    ASSERT_EQ(image.width(), 720);
    // Every seventh pixel both ways is enough: 103 x 183 samples instead of 921600.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(rendertest::alphaOf(image.pixel(x, y)), 0u) << x << "," << y;
}

// The thumbnail is the 288 x 512 part of the node's window-sized picture from (150, 620).
TEST_F(ToolManagerCaptureTest, ThumbnailIsCutFromTheAvatarPicture) {
    engine::Node* avatar = engine::Node::create();
    auto add = [avatar](float x, float y, float w, float h, const engine::Color4B& c) {
        engine::LayerColor* part = engine::LayerColor::create(c, w, h);
        part->setPosition(x, y);
        avatar->addChild(part);
    };
    // The cut spans x 150 to 437 and y 620 to 1131. The blue block ends exactly there, as 428 + 10
    // = 150 + 288 and 1122 + 10 = 620 + 512, and the green one touches the cut only at its corner.
    // A cut displaced by a single pixel therefore loses a red or blue corner or lets green in.
    add(150, 620, 10, 10, engine::Color4B(255, 0, 0, 255));   // the cut's bottom-left corner
    add(428, 1122, 10, 10, engine::Color4B(0, 0, 255, 255));  // its top-right corner
    add(140, 610, 10, 10, engine::Color4B(0, 255, 0, 255));   // just outside
    scene->addChild(avatar);
    // Puts something on the list so that the check below can show that this capture drops it.
    tools->screenCaptureNodeListAdd(scene);
    ASSERT_TRUE(tools->screenCaptureAni(avatar, "screen.png"));
    EXPECT_EQ(tools->screenCaptureNodeCount(), 0u) << "the list is emptied, not drawn";
    testsupport::stepFrames(1);
    const std::string path = writable.path() + "screen/screen.png";
    ASSERT_EQ(reported, std::vector<std::string>{path});
    engine::Image image = readBack(path);
    ASSERT_EQ(image.width(), 288);
    ASSERT_EQ(image.height(), 512);
    EXPECT_EQ(rendertest::at(image, 0, 0), rendertest::RED);
    EXPECT_EQ(rendertest::at(image, 287, 511), rendertest::BLUE);
    // Counted rather than asserted for each pixel, so a wrong cut gives one failure with the
    // number of stray pixels.
    int green = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 288; ++x) green += image.pixel(x, y) == rendertest::GREEN;
    EXPECT_EQ(green, 0) << "nothing from outside the cut";
}

// A node handed in is held until its picture is written: its scene may end meanwhile.
TEST_F(ToolManagerCaptureTest, CapturedNodesLiveUntilSaved) {
    engine::LayerColor* layer = block(0, 0, 30, 30, engine::Color4B(255, 0, 0, 255));
    // A weak reference sees whether the layer is alive without keeping it so.
    engine::WeakRef<engine::LayerColor> watch(layer);
    tools->screenCaptureNodeListAdd(layer);
    // Takes away the scene's hold, and draining the pool takes away the one from creation, so only
    // the capture list can still be keeping the layer.
    layer->removeFromParent();
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_TRUE(watch) << "the list holds it";
    ASSERT_TRUE(tools->screenCaptureNodeList("held.png"));
    testsupport::stepFrames(1);
    EXPECT_FALSE(watch) << "let go once written";
    EXPECT_EQ(rendertest::at(readBack(writable.path() + "screen/held.png"), 5, 5), rendertest::RED);

    // This node never joins a scene; once the pool is drained, the pending capture is its only
    // holder.
    engine::Node* avatar = engine::Node::create();
    watch = nullptr;
    engine::WeakRef<engine::Node> avatarWatch(avatar);
    ASSERT_TRUE(tools->screenCaptureAni(avatar, "a.png"));
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(avatarWatch) << "held until written";
    testsupport::stepFrames(1);
    EXPECT_FALSE(avatarWatch);
}

// The callback stays set until replaced, so a later capture by anyone reports to the last one;
// a callback may replace itself while it runs.
TEST_F(ToolManagerCaptureTest, TheLastCallbackSetHearsEveryCapture) {
    std::vector<std::string> second;
    tools->screenSetCallBackFunc([&](const std::string& path) {
        second.push_back(path);
        // The service has to cope with its callback being replaced during the call. The new lambda
        // refers only to the test's own vector, so it does not depend on the closure it replaces.
        tools->screenSetCallBackFunc([&](const std::string& p) { second.push_back("again " + p); });
    });
    // Both captures are requested before any frame, so one step writes both: the first report goes
    // to the outer callback, the second to the one it installed.
    tools->screenCaptureNodeList("1.png");
    tools->screenCaptureNodeList("2.png");
    testsupport::stepFrames(1);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(second, (std::vector<std::string>{writable.path() + "screen/1.png",
                                                "again " + writable.path() + "screen/2.png"}));
}

TEST_F(ToolManagerCaptureTest, OtherCapturesNameTheirFiles) {
    block(0, 0, 10, 10, engine::Color4B(255, 0, 0, 255));
    ASSERT_TRUE(tools->screenCapture({scene}));
    ASSERT_TRUE(tools->screenAllCapture("whole.png"));
    testsupport::stepFrames(1);
    // Without a name the capture is time-stamped under "screen/", while the whole-screen one goes
    // straight into the writable path.
    EXPECT_EQ(reported,
              (std::vector<std::string>{writable.path() + "screen/" + kStamp, writable.path() + "whole.png"}));
    EXPECT_EQ(rendertest::at(readBack(writable.path() + "whole.png"), 5, 5), rendertest::RED);
}

// Every currency shows, 0 too: diamonds, lollipops, kubi coins, each label orange, size 28, with
// its picture 5 points to its right; the badge grows by label + 30 + half the picture.
TEST_F(ToolManagerCaptureTest, PriceBadgeShowsEveryAmount) {
    // Arguments come as coins, diamonds, lollipops, but labels are listed in display order: 30, 2,
    // 5 shows as "2", "5", "30".
    struct Case {
        int coins, diamonds, lollipops;
        std::vector<std::string> labels;
    } cases[] = {
        {0, 0, 0, {"0", "0", "0"}},
        {30, 2, 5, {"2", "5", "30"}},
    };
    for (const Case& c : cases) {
        engine::Node* badge = tools->createPriceNode(c.coins, c.diamonds, c.lollipops);
        ASSERT_NE(badge, nullptr);
        std::vector<engine::Label*> labels;
        std::vector<engine::Sprite*> icons;
        // Labels and pictures are sorted by type, each keeping the order of the children, so index
        // i means the same currency in both lists.
        for (engine::Node* child : badge->getChildren()) {
            if (auto* l = dynamic_cast<engine::Label*>(child)) labels.push_back(l);
            if (auto* s = dynamic_cast<engine::Sprite*>(child)) icons.push_back(s);
        }
        ASSERT_EQ(labels.size(), 3u);
        ASSERT_EQ(icons.size(), 3u);
        const float iconWidths[] = {20, 30, 40};
        // The left edge of the next label. The pictures add 30 + 10, 30 + 15 and 30 + 20, so the
        // badge ends up 135 wider than its three labels together. EXPECT_EQ compares floats
        // exactly, so regrouping these sums could fail by a rounding step.
        float W = 0;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(labels[i]->getString(), c.labels[i]);
            EXPECT_EQ(labels[i]->getSystemFontSize(), 28);
            EXPECT_EQ(labels[i]->getTextColor(), engine::Color4B(255, 102, 0, 255));
            EXPECT_EQ(labels[i]->getAnchorPoint(), engine::Vec2(0, 0.5f));
            EXPECT_EQ(labels[i]->getPosition(), engine::Vec2(W, 0));
            const float Lw = labels[i]->getContentSize().width;
            EXPECT_EQ(icons[i]->getContentSize().width, iconWidths[i]) << "pictures in the order of the currencies";
            EXPECT_EQ(icons[i]->getPosition(), engine::Vec2(W + Lw + 5, 0));
            W = W + Lw + 30 + iconWidths[i] / 2;
        }
        EXPECT_EQ(badge->getContentSize().width, W);
        EXPECT_EQ(badge->getContentSize().height, labels[2]->getContentSize().height);
    }
}

// The rule goes by whole path parts: "a..b" and "..png" merely contain dots and pass, while each
// path here with a part that is exactly ".." is refused, even "icon/..", which leads back to the
// folder itself. A "." part is accepted; an empty or absolute path is not.
TEST(RelativePath, PathsFromRepliesStayInTheirFolder) {
    struct Case {
        const char* path;
        bool contained;
    } cases[] = {
        {"icon/dress/1.png", true}, {"a..b/c.png", true},    {"..png", true},    {"", false},   {"/etc/passwd", false},
        {"../x.png", false},        {"icon/../../x", false}, {"icon/..", false}, {"..", false}, {"icon/./x.png", true},
    };
    for (const Case& c : cases) EXPECT_EQ(RelativePath::isContained(c.path), c.contained) << c.path;
}
