/*
 * Drives a menu with injected touches and reads back the pixels of simple shapes. The menu test
 * writes its own picture to disk, points the file search path at it, runs a scene for one frame
 * and then sends touches; a shared callback records the tag of the item that fired. The search
 * path belongs to a process-wide object, so the test empties it at the end. The shape test needs
 * no scene and draws its nodes straight into a picture.
 */
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventTouch.h"
#include "engine/node/DrawNode.h"
#include "engine/node/LayerColor.h"
#include "engine/node/Menu.h"
#include "engine/node/MenuItemImage.h"
#include "engine/node/Scene.h"
#include "engine/render/TextureCache.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;
using Code = EventTouch::EventCode;

namespace {

// Sends one phase of a touch; a tap needs BEGAN and then ENDED.
void touch(Code code, const Vec2& p) { Director::getInstance()->getEventDispatcher()->injectTouch(code, p); }

}  // namespace

TEST(MenuTest, ReleasingOnAnItemCallsItsCallbackWithTheItem) {
    testsupport::TempDir dir;
    // The picture's size sets the touch areas: centred on their positions, the items cover x 80 to
    // 120 and 180 to 220, both at y 35 to 55.
    Image picture(40, 20);
    picture.clear(0xff808080u);
    ASSERT_TRUE(picture.savePNG(dir.path() + "item.png"));
    FileUtils::getInstance()->setSearchPaths({dir.path()});

    std::vector<int> tags;
    auto callback = [&](Ref* sender) { tags.push_back(static_cast<Node*>(sender)->getTag()); };
    MenuItemImage* left = MenuItemImage::create("item.png", "item.png", callback);
    MenuItemImage* right = MenuItemImage::create("item.png", "item.png", callback);
    ASSERT_NE(left, nullptr);
    // A picture that cannot be found yields null instead of a half-built item.
    EXPECT_EQ(MenuItemImage::create("missing.png", "item.png", callback), nullptr);
    left->setTag(1);
    right->setTag(2);
    left->setPosition(100, 45);
    right->setPosition(200, 45);
    Menu* menu = Menu::create(left, right, nullptr);
    // With the menu at the origin, item positions and touch points share the same coordinates.
    EXPECT_EQ(menu->getPosition(), Vec2::ZERO);
    Scene* scene = Scene::create();
    scene->addChild(menu, 5, "Menu");
    Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);

    // The item under the release point decides, even if the touch began on the other one. The
    // whole list is compared, so a callback that ran twice would fail too.
    struct Case {
        const char* name;
        Vec2 down, up;
        std::vector<int> expected;
    } cases[] = {
        {"tap on the left item", {100, 45}, {105, 50}, {1}},
        {"tap on the right item", {190, 40}, {190, 40}, {2}},
        {"outside every item", {150, 45}, {150, 45}, {}},
        {"dragged off before release", {100, 45}, {100, 200}, {}},
        {"dragged onto the other item", {100, 45}, {200, 45}, {2}},
    };
    for (const Case& c : cases) {
        tags.clear();
        touch(Code::BEGAN, c.down);
        touch(Code::MOVED, c.up);
        touch(Code::ENDED, c.up);
        EXPECT_EQ(tags, c.expected) << c.name;
    }
    right->setEnabled(false);
    tags.clear();
    touch(Code::BEGAN, {200, 45});
    touch(Code::ENDED, {200, 45});
    EXPECT_TRUE(tags.empty());
    // Undoes the shared state: the directory is temporary, and its picture should not linger in
    // the texture cache.
    FileUtils::getInstance()->setSearchPaths({});
    TextureCache::getInstance()->removeUnusedTextures();
}

TEST(MenuTest, DrawNodeAndLayerColorFillWhatTheyDescribe) {
    DrawNode* d = DrawNode::create();
    // The long side runs along x + y = 20: (3, 3) sums to 6 and lies inside, (17, 17) sums to 34
    // and lies outside.
    const Vec2 triangle[] = {{0, 0}, {20, 0}, {0, 20}};
    d->drawPolygon(triangle, 3, Color4F(1, 0, 0, 1), 0, Color4F(0, 0, 0, 0));
    d->drawSolidRect(Vec2(25, 25), Vec2(35, 35), Color4F(0, 0, 1, 1));
    Image out = drawNode(d, 40, 40);
    EXPECT_EQ(at(out, 3, 3), RED);
    EXPECT_EQ(at(out, 17, 17), 0u);  // beyond the hypotenuse
    EXPECT_EQ(at(out, 30, 30), BLUE);
    d->clear();
    EXPECT_EQ(at(drawNode(d, 40, 40), 3, 3), 0u);

    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 128), 10, 10);
    layer->setPosition(5, 5);
    Image l = drawNode(layer, 20, 20);
    // The layer covers 5 to 15 on both axes, so 6 is inside and 16 outside. Color4B takes alpha
    // last, argb takes it first.
    EXPECT_EQ(at(l, 6, 6), argb(128, 0, 255, 0));
    EXPECT_EQ(at(l, 16, 16), 0u);
    // Without a size it covers the visible (design) area.
    EXPECT_EQ(LayerColor::create(Color4B(0, 0, 0, 128))->getContentSize(), Director::getInstance()->getVisibleSize());
}
