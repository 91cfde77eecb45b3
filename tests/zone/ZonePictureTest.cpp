// Pictures of the dress-up zone and a zone show, drawn headless at 720x1280, saved under the
// build folder (zone/*.png) and checked after reading them back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/node/Scene.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "src/avatar/BaseArmature.h"
#include "src/popup/ShareWindow.h"
#include "src/popup/ShopWindow.h"
#include "src/resource/DataManager.h"
#include "src/zone/ZoneShow.h"
#include "tests/support/CullingCompare.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

class ZonePictureTest : public ZoneSceneFixture {
protected:
    // Draws the running scene, saves it as zone/<name>.png and reads it back.
    static engine::Image saved(const std::string& name) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        const engine::Image drawn = cullingtest::expectSameWithCullingOff(scene, 720, 1280).first;
        const std::string folder = std::string(MOREKA_BINARY_DIR) + "/zone/";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(drawn.savePNG(folder + name + ".png"));
        engine::Image image;
        EXPECT_TRUE(image.loadPNG(folder + name + ".png"));
        EXPECT_EQ(image.width(), 720);
        EXPECT_EQ(image.height(), 1280);
        return image;
    }
    // Pixels of the design rectangle [x0, x1) x [y0, y1) (y up) that differ between two pictures.
    static int changedIn(const engine::Image& a, const engine::Image& b, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (rendertest::at(a, float(x), float(y)) != rendertest::at(b, float(x), float(y))) ++n;
        return n;
    }
    static int opaqueIn(const engine::Image& image, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (rendertest::alphaOf(rendertest::at(image, float(x), float(y))) == 255) ++n;
        return n;
    }
    template <typename T>
    static T* popupOf(ZoneScene* zone) {
        for (engine::Node* child : zone->getChildren())
            if (auto* w = dynamic_cast<T*>(child)) return w;
        return nullptr;
    }
};

}  // namespace

TEST_F(ZonePictureTest, CatalogueTriedOnOutfitCheckoutAndShareWindow) {
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dressedAs(zone->getArmature(), kGirl); }, 30));
    testsupport::stepFrames(2);
    const engine::Image catalogue = saved("zone_catalogue");
    // The whole screen is covered: background, panel, icons.
    EXPECT_EQ(opaqueIn(catalogue, 0, 720, 0, 1280), 720 * 1280);

    // Other hair, a one-piece dress and a background tried on.
    tapDress(zone, 105);
    chooseType(zone, 4);
    tapDress(zone, 402);
    chooseType(zone, 10);
    tapDress(zone, 1003);
    ASSERT_TRUE(downloadsSettle());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const auto& worn = zone->getArmature()->getSkinPaths();
            return worn.count("4") && worn.at("4").find("402") != std::string::npos &&
                   worn.at("1").find("105") != std::string::npos;
        },
        30));
    testsupport::stepFrames(2);
    const engine::Image triedOn = saved("zone_tried_on");
    EXPECT_GT(changedIn(catalogue, triedOn, 0, 720, 700, 1280), 50000) << "the background changed";
    EXPECT_GT(changedIn(catalogue, triedOn, 260, 460, 600, 1000), 2000) << "the avatar's dress changed";

    // The checkout over the zone.
    tap(centreOf(zone->getBtnBuy()));
    testsupport::stepFrames(8);
    ASSERT_NE(popupOf<ShopWindow>(zone), nullptr);
    const engine::Image checkout = saved("zone_checkout");
    EXPECT_GT(changedIn(triedOn, checkout, 100, 620, 300, 1000), 100000) << "the checkout panel";
    popupOf<ShopWindow>(zone)->removeFromParent();

    // The share window with the screenshot: capture the zone once nothing is unpaid.
    zone->initDressToShopBox();
    zone->updateShowBoxBtnState();
    tap(centreOf(zone->getBtnCapture()));
    testsupport::stepFrames(8);
    ASSERT_NE(popupOf<ShareWindow>(zone), nullptr);
    const engine::Image share = saved("zone_share");
    EXPECT_GT(changedIn(triedOn, share, 100, 620, 300, 1000), 100000) << "the share panel";
}

TEST_F(ZonePictureTest, ZoneShowOfAUserWithABackground) {
    runScene(ZoneShow::createScene(kBoy));
    ZoneShow* show = runningLayer<ZoneShow>();
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return show->getArmature() && dressedAs(show->getArmature(), kBoy) &&
                   show->getChildByName("BackgroundLayer");
        },
        30));
    ASSERT_TRUE(downloadsSettle());
    testsupport::stepFrames(2);
    const engine::Image picture = saved("zone_show");
    EXPECT_EQ(opaqueIn(picture, 0, 720, 0, 1280), 720 * 1280) << "the background covers the screen";
}
