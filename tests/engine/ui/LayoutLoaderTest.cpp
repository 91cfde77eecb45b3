/*
 * Writes JSON layouts into a temporary folder, has LayoutLoader build node trees from them and
 * checks the trees node by node. The folder is the sole search path during a test, so the relative
 * names of layouts and pictures resolve inside it. A large layout covers the node kinds and their
 * properties; small ones cover repeated loads, errors and missing pictures. Parsed layouts are
 * kept by the loader, so a rewritten file takes effect only after purgeCache, while each
 * createNode call still returns nodes of its own.
 */
#include "engine/base/FileUtils.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::LayoutLoader;
using engine::Node;
using engine::Size;
using engine::Vec2;

class LayoutLoaderTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // The search paths belong to a shared FileUtils, so the old ones are saved here and put
        // back in TearDown; otherwise later tests would search this folder.
        _oldPaths = files->getSearchPaths();
        files->setSearchPaths({dir.path()});
        // The folders must exist before the pictures and layouts are written into them.
        files->createDirectory(dir.path() + "csb/Test");
        files->createDirectory(dir.path() + "ui");
        writePicture("ui/btn.png", 120, 50);
        writePicture("ui/bg.png", 64, 32);
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(_oldPaths);
        UiFixture::TearDown();
    }
    void writeLayout(const std::string& name, const std::string& json) {
        // A failed ASSERT leaves just this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(json, dir.path() + name));
    }

private:
    std::vector<std::string> _oldPaths;
};

// Members are left out on purpose in several nodes, so that the test also sees the defaults: SpBg
// has no size, BtnBack no size or touch settings, LabMoney no touch settings.
const char* kZone = R"({
  "type": "Node", "name": "Root",
  "children": [
    {"type": "Sprite", "name": "SpBg", "image": "ui/bg.png", "position": [360, 640], "zOrder": -1},
    {"type": "Button", "name": "BtnBack", "tag": 12, "normal": "ui/btn.png", "pressed": "ui/btn.png",
     "position": [60, 1220], "title": "back", "fontSize": 20, "textColor": [0, 0, 0, 255]},
    {"type": "Text", "name": "LabMoney", "text": "gold", "position": [10, 10], "anchor": [0, 0],
     "size": [200, 80], "hAlign": "center", "vAlign": "bottom", "color": [200, 100, 50]},
    {"type": "Node", "name": "NodeScroll", "position": [0, 100], "scale": [0.5, 2], "rotation": 30,
     "visible": false, "opacity": 100,
     "children": [
       {"type": "ListView", "name": "ListBtn", "direction": "horizontal", "itemsMargin": 8, "size": [700, 90],
        "clipping": true,
        "children": [
          {"type": "Button", "name": "1", "size": [80, 80]},
          {"type": "Button", "name": "2", "size": [80, 80]}
        ]},
       {"type": "PageView", "name": "PageDress", "size": [680, 400],
        "children": [{"type": "Panel", "name": "P0", "size": [680, 400], "backgroundColor": [1, 2, 3, 4]}]},
       {"type": "ScrollView", "name": "Scroll", "size": [300, 200], "innerSize": [300, 900], "direction": "vertical",
        "children": [{"type": "ImageView", "name": "ImgBg", "image": "ui/bg.png", "touchEnabled": true,
                      "swallowTouches": false}]},
       {"type": "ImageView", "name": "Stretched", "image": "ui/bg.png", "size": [128, 16]}
     ]}
  ]
})";

TEST_F(LayoutLoaderTest, BuildsTheNamedTreeWithKindsAndProperties) {
    writeLayout("csb/Test/Zone.csb", kZone);
    Node* root = LayoutLoader::createNode("csb/Test/Zone.csb");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "Root");
    // A plain node is anchored at its lower left corner, while the sprite below defaults to its
    // middle.
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));

    auto* bg = root->getChildByName<engine::Sprite*>("SpBg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->getContentSize(), Size(64, 32)) << "a picture's own size when none is given";
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bg->getPosition(), Vec2(360, 640));
    EXPECT_EQ(bg->getLocalZOrder(), -1);

    auto* back = root->getChildByName<engine::Button*>("BtnBack");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getTag(), 12);
    // No size is given, so the button takes that of its normal picture.
    EXPECT_EQ(back->getContentSize(), Size(120, 50));
    EXPECT_EQ(back->getTitleText(), "back");
    EXPECT_FLOAT_EQ(back->getTitleLabel()->getSystemFontSize(), 20);
    EXPECT_EQ(back->getTitleLabel()->getTextColor(), engine::Color4B(0, 0, 0, 255));
    EXPECT_TRUE(back->isTouchEnabled());
    // Neither touch member is in the layout: a button takes and swallows touches by default,
    // whereas a text, further down, does not take them.
    EXPECT_TRUE(back->isSwallowTouches());

    auto* money = root->getChildByName<engine::Text*>("LabMoney");
    ASSERT_TRUE(money);
    EXPECT_EQ(money->getString(), "gold");
    EXPECT_EQ(money->getContentSize(), Size(200, 80));
    EXPECT_EQ(money->getTextHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(money->getTextVerticalAlignment(), engine::TextVAlignment::BOTTOM);
    EXPECT_EQ(money->getColor(), engine::Color3B(200, 100, 50));
    EXPECT_FALSE(money->isTouchEnabled());

    Node* scroll = root->getChildByName("NodeScroll");
    ASSERT_TRUE(scroll);
    // The two numbers of "scale" are x and y, in that order.
    EXPECT_EQ(scroll->getScaleX(), 0.5f);
    EXPECT_EQ(scroll->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(scroll->getRotation(), 30);
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_EQ(scroll->getOpacity(), 100);

    auto* list = scroll->getChildByName<engine::ListView*>("ListBtn");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->getDirection(), engine::ScrollView::Direction::HORIZONTAL);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 8);
    EXPECT_TRUE(list->isClippingEnabled());
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(0)->getName(), "1");
    // Asking the list itself by name finds its items, and their order is that of the layout.
    EXPECT_EQ(list->getChildByName("2"), list->getItem(1));
    // The first item is 80 wide and the margin is 8, so the second starts at 88. This shows that
    // the items are already laid out when createNode returns.
    EXPECT_FLOAT_EQ(list->getItem(1)->getBoundingBox().getMinX(), 88);

    auto* pages = scroll->getChildByName<engine::PageView*>("PageDress");
    ASSERT_TRUE(pages);
    // A Panel among a PageView's children becomes a page.
    ASSERT_EQ(pages->getPageCount(), 1u);
    EXPECT_EQ(pages->getPage(0)->getName(), "P0");
    EXPECT_EQ(pages->getPage(0)->getBackgroundColor(), std::optional<engine::Color4B>(engine::Color4B(1, 2, 3, 4)));
    EXPECT_TRUE(pages->isTouchEnabled());

    auto* scrollView = scroll->getChildByName<engine::ScrollView*>("Scroll");
    ASSERT_TRUE(scrollView);
    EXPECT_EQ(scrollView->getInnerContainerSize(), Size(300, 900));
    // The content is 900 high and the view 200, so its lower edge sits at 200 - 900 = -700 for the
    // tops to meet.
    EXPECT_EQ(scrollView->getInnerContainerPosition(), Vec2(0, -700)) << "shows the top";
    auto* img = scrollView->getChildByName<engine::ImageView*>("ImgBg");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getContentSize(), Size(64, 32));
    EXPECT_TRUE(img->isTouchEnabled());
    // The layout's explicit false must win; the button above shows that leaving it out gives true
    // on that kind.
    EXPECT_FALSE(img->isSwallowTouches());

    auto* stretched = scroll->getChildByName<engine::ImageView*>("Stretched");
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->getContentSize(), Size(128, 16));
    // The 64x32 picture fills 128x16, so it is doubled across and halved in height.
    EXPECT_FLOAT_EQ(stretched->getRenderer()->getScaleX(), 2);
    EXPECT_FLOAT_EQ(stretched->getRenderer()->getScaleY(), 0.5f);
}

TEST_F(LayoutLoaderTest, EveryCallBuildsAFreshTree) {
    writeLayout("csb/Test/Icon.csb", R"({"type": "Panel", "name": "Icon", "size": [10, 10]})");
    Node* a = LayoutLoader::createNode("csb/Test/Icon.csb");
    Node* b = LayoutLoader::createNode("csb/Test/Icon.csb");
    ASSERT_TRUE(a && b);
    // The second call may reuse the parsed layout but not the nodes: a node has one parent, and
    // both trees are added to the scene below.
    EXPECT_NE(a, b);
    EXPECT_EQ(b->getContentSize(), Size(10, 10));
    scene->addChild(a);
    scene->addChild(b);
    EXPECT_EQ(a->getParent(), scene);
    EXPECT_EQ(b->getParent(), scene);
}

TEST_F(LayoutLoaderTest, FailsWithOneLineNamingTheFileAndMember) {
    struct Case {
        const char* name;
        const char* json;  // null: no file at all
        const char* mentions;
    };
    // A mistake in a nested node is named by its path from the root, such as children[0].type, so
    // the message leads to the right place in the file.
    const Case cases[] = {
        {"csb/Test/Missing.csb", nullptr, "not found"},
        {"csb/Test/NotJson.csb", "<layout/>", "not JSON"},
        {"csb/Test/Kind.csb", R"({"type": "Node", "children": [{"type": "Slider"}]})", "children[0].type"},
        {"csb/Test/Types.csb", R"({"type": "Button", "title": 5})", "\"title\" must be text"},
        {"csb/Test/Deep.csb", R"({"type": "Node", "children": [{"type": "Text", "position": "0,0"}]})",
         "children[0].position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.json) writeLayout(c.name, c.json);
        // Capturing starts after the layout is written, so the single line counted below comes
        // from createNode.
        testsupport::LogCapture log;
        EXPECT_EQ(LayoutLoader::createNode(c.name), nullptr);
        // One failure gives exactly one line, which has to name both the file and the cause.
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string line = log.texts()[0];
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
        EXPECT_NE(line.find(c.mentions), std::string::npos) << line;
    }
}

TEST_F(LayoutLoaderTest, AMissingPictureStillBuildsTheTree) {
    writeLayout("csb/Test/Pic.csb", R"({"type": "Node", "children": [
        {"type": "Sprite", "name": "S", "image": "ui/none.png"},
        {"type": "ImageView", "name": "I", "image": "ui/none.png"}]})");
    testsupport::LogCapture log;
    Node* root = LayoutLoader::createNode("csb/Test/Pic.csb");
    // A missing picture, unlike a faulty layout, is not fatal: the nodes keep their names and
    // places, so code looking them up still finds them, and the log tells which file was absent.
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->getChildByName<engine::Sprite*>("S"));
    EXPECT_TRUE(root->getChildByName<engine::ImageView*>("I"));
    EXPECT_TRUE(log.contains("ui/none.png"));
}

TEST_F(LayoutLoaderTest, AChangedFileIsReadAgainAfterAPurge) {
    writeLayout("csb/Test/V.csb", R"({"type": "Node", "name": "one"})");
    EXPECT_EQ(LayoutLoader::createNode("csb/Test/V.csb")->getName(), "one");
    writeLayout("csb/Test/V.csb", R"({"type": "Node", "name": "two"})");
    // The file already says "two", but the layout parsed by the first call is still in use.
    EXPECT_EQ(LayoutLoader::createNode("csb/Test/V.csb")->getName(), "one") << "parsed once";
    // Drops the parsed layouts, so the next call has to read the file again.
    LayoutLoader::getInstance()->purgeCache();
    EXPECT_EQ(LayoutLoader::createNode("csb/Test/V.csb")->getName(), "two");
}

}  // namespace
