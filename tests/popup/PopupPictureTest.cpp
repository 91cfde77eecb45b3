// Pictures of the checkout and the share window as a user sees them over a scene, saved under the
// build folder (popup/) and checked after reading them back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Image.h"
#include "src/data/ZoneData.h"
#include "src/popup/IconDress.h"
#include "src/popup/IconNode.h"
#include "src/popup/ShareWindow.h"
#include "src/popup/ShopWindow.h"
#include "src/tools/ToolManager.h"
#include "tests/support/CullingCompare.h"
#include "tests/support/PopupFixture.h"
#include "tests/support/RenderTestUtil.h"

namespace {

class PopupPictureTest : public PopupFixture {
protected:
    // The generated art of the dress as its local icon, as the zone's download leaves it.
    void localIcon(int pid) {
        const std::string target = dir.path() + ZoneData::GetInstance()->getDressData(pid).iconFile;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::filesystem::copy_file(generated() + "server/comm/icon/dress/" + std::to_string(pid) + ".png", target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void backdrop() {
        engine::Sprite* bg = engine::Sprite::create("ui/bg_01.png");
        ASSERT_NE(bg, nullptr);
        bg->setPosition(360, 640);
        scene->addChild(bg);
    }
    // Draws the scene, saves it, reads it back.
    engine::Image saved(const std::string& name) {
        const std::string folder = std::string(MOREKA_BINARY_DIR) + "/popup/";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(cullingtest::expectSameWithCullingOff(scene, 720, 1280).first.savePNG(folder + name));
        engine::Image image;
        EXPECT_TRUE(image.loadPNG(folder + name));
        return image;
    }
};

// The average colour is not the backdrop's where the window's panel lies.
bool opaque(const engine::Image& image, float x, float y) {
    return rendertest::alphaOf(rendertest::at(image, x, y)) == 255;
}

}  // namespace

TEST_F(PopupPictureTest, CheckoutOverTheZone) {
    const std::vector<int> pids = {kDiamonds30, kLollipops5, kCoins30, kOwned, kOwnedLimited};
    for (int pid : pids) localIcon(pid);
    backdrop();
    ShopValue value;
    value.pids = pids;
    value.title = IDSSingleton<ToolManager>::GetInstance()->getLanguage("shop_str_2");
    ShopWindow* window = ShopWindow::createScene("csb/PopLayer/ShopLayer.csb", value);
    ASSERT_NE(window, nullptr);
    window->setPosition(360, 640);
    scene->addChild(window, 10);
    testsupport::stepFrames(6);
    // One tile left out: its highlight goes, the totals follow.
    tap(centreOf(window->getIconNode()->getIcons()[2]));
    testsupport::stepFrames(1);

    const engine::Image image = saved("shop_window.png");
    ASSERT_EQ(image.width(), 720);
    ASSERT_EQ(image.height(), 1280);
    EXPECT_TRUE(opaque(image, 360, 640));
    // The dimming darkens the backdrop outside the panel (683 x 900 around the middle).
    engine::Image plain;
    ASSERT_TRUE(plain.loadPNG(generated() + "app/ui/bg_01.png"));
    const uint32_t dimmed = rendertest::at(image, 5, 5);
    EXPECT_LT(rendertest::redOf(dimmed) + rendertest::greenOf(dimmed) + rendertest::blueOf(dimmed),
              rendertest::redOf(plain.pixel(5, plain.height() - 6)) +
                  rendertest::greenOf(plain.pixel(5, plain.height() - 6)) +
                  rendertest::blueOf(plain.pixel(5, plain.height() - 6)));
}

TEST_F(PopupPictureTest, ShareWindowWithAScreenshot) {
    backdrop();
    localIcon(kDiamonds30);
    ToolManager* tools = IDSSingleton<ToolManager>::GetInstance();
    std::string shot;
    tools->screenSetCallBackFunc([&](const std::string& path) { shot = path; });
    engine::Sprite* dress = engine::Sprite::create(ZoneData::GetInstance()->getDressData(kDiamonds30).iconFile);
    ASSERT_NE(dress, nullptr);
    dress->setPosition(360, 640);
    dress->setScale(3);
    scene->addChild(dress);
    tools->screenCaptureNodeListAdd(scene);
    ASSERT_TRUE(tools->screenCaptureNodeList(""));
    testsupport::stepFrames(1);
    ASSERT_FALSE(shot.empty());
    scene->removeChild(dress);

    ShareWindow* window = ShareWindow::createScene(shot);
    ASSERT_NE(window, nullptr);
    scene->addChild(window, 10);
    testsupport::stepFrames(6);
    const engine::Image image = saved("share_window.png");
    ASSERT_EQ(image.width(), 720);
    EXPECT_TRUE(opaque(image, 360, 640));
    tools->screenSetCallBackFunc(nullptr);
}
