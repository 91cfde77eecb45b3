// Culling against clipping panels: what a clip hides is not visited, what reaches into it is,
// and scroll, list and page views give the same pictures with culling on and off.
#include <cmath>
#include <string>

#include "engine/node/Sprite.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/CullingCompare.h"

namespace {

using engine::Color4B;
using engine::Layout;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

constexpr int kFrameSide = 200;

class ClipCullingTest : public UiFixture {
protected:
    engine::RefPtr<engine::Texture2D> red = cullingtest::solidTexture(10, 10, 0xffff0000u);

    Sprite* sprite(Vec2 position) {
        Sprite* s = Sprite::createWithTexture(red.get());
        s->setPosition(position);
        return s;
    }
    // A panel of one colour (its shade from `i`) with a sprite in its middle.
    Layout* tile(int i, const Size& size) {
        Layout* t = Layout::create();
        t->setContentSize(size);
        t->setBackgroundColor(Color4B(uint8_t(40 + 20 * (i % 10)), uint8_t(255 - 20 * (i % 10)), 90, 255));
        t->addChild(sprite(Vec2(size.width / 2, size.height / 2)));
        return t;
    }
    // Both pictures of the running scene; checks they are the same and that something shows.
    cullingtest::TwoWays compared() {
        cullingtest::TwoWays pictures = cullingtest::drawBothWays(scene, kFrameSide, kFrameSide);
        EXPECT_EQ(cullingtest::differingPixels(pictures.culled, pictures.whole), 0u);
        EXPECT_GT(cullingtest::drawnPixels(pictures.culled), 0u);
        return pictures;
    }
    static uint32_t alphaAt(const engine::Image& image, float x, float y) {
        return rendertest::alphaOf(rendertest::at(image, x, y));
    }
};

}  // namespace

// A 100 x 100 clipping panel at (50, 50): a turned and scaled sprite half outside it, a long
// one that reaches in only once turned, and one in the frame but beside the clip.
TEST_F(ClipCullingTest, ATurnedAndScaledNodeHalfOutsideAClippingLayout) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(100, 100));
    panel->setPosition(50, 50);
    panel->setClippingEnabled(true);
    scene->addChild(panel);
    Sprite* half = sprite(Vec2(100, 50));
    half->setRotation(30);
    half->setScale(2.5f, 4);
    panel->addChild(half);
    Sprite* bar = sprite(Vec2(-5, 20));
    bar->setAnchorPoint(Vec2(1, 0.5f));
    bar->setScaleX(8);
    bar->setRotation(160);
    panel->addChild(bar);
    panel->addChild(sprite(Vec2(-30, 50)));

    const cullingtest::TwoWays pictures = compared();
    EXPECT_EQ(pictures.skipped, 1u) << "only the sprite beside the clip";
    EXPECT_NE(alphaAt(pictures.culled, 148, 100), 0u) << "the half inside";
    EXPECT_EQ(alphaAt(pictures.culled, 152, 100), 0u) << "the half outside is clipped";
    EXPECT_NE(alphaAt(pictures.culled, 60, 72), 0u) << "the turned bar";
    EXPECT_EQ(alphaAt(pictures.culled, 20, 100), 0u);

    // The panel itself turned and scaled: its clip's bounding box culls, a little generously.
    panel->setRotation(30);
    panel->setScale(1.3f);
    compared();
}

TEST_F(ClipCullingTest, NestedClipsNarrowWhatIsVisited) {
    Layout* outer = Layout::create();
    outer->setContentSize(Size(150, 150));
    outer->setClippingEnabled(true);
    scene->addChild(outer);
    Layout* inner = Layout::create();
    inner->setContentSize(Size(60, 60));
    inner->setPosition(120, 20);  // half beyond the outer clip
    inner->setClippingEnabled(true);
    outer->addChild(inner);
    inner->addChild(sprite(Vec2(10, 10)));  // seen
    inner->addChild(sprite(Vec2(45, 10)));  // inside the inner clip, beyond the outer one
    inner->addChild(sprite(Vec2(10, 75)));  // in the frame and the outer clip, beyond the inner

    const cullingtest::TwoWays pictures = compared();
    EXPECT_EQ(pictures.skipped, 2u);
}

// A vertical scroll view of 50 tiles, scrolled to the top, between tiles and to the bottom.
TEST_F(ClipCullingTest, AScrollViewScrolled) {
    auto* view = engine::ScrollView::create();
    view->setContentSize(Size(120, 100));
    view->setPosition(40, 50);
    view->setClippingEnabled(true);
    view->setInnerContainerSize(Size(120, 50 * 30));
    for (int i = 0; i < 50; ++i) {
        Layout* t = tile(i, Size(110, 26));
        t->setPosition(5, 50.0f * 30 - 30 * (i + 1));
        view->addChild(t);
    }
    scene->addChild(view);

    const float positions[] = {-1400, -733.5f, -401.25f, -30, 0};
    for (float y : positions) {
        SCOPED_TRACE(y);
        view->setInnerContainerPosition(Vec2(0, y));
        const cullingtest::TwoWays pictures = compared();
        EXPECT_GE(pictures.skipped, 45u) << "at most five tiles show at once";
    }
}

// A horizontal list whose items change size, laid out again only before the next drawing.
TEST_F(ClipCullingTest, AListViewLaidOutAgain) {
    auto* list = engine::ListView::create();
    list->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    list->setContentSize(Size(150, 60));
    list->setPosition(25, 70);
    list->setClippingEnabled(true);
    list->setItemsMargin(4);
    for (int i = 0; i < 30; ++i) list->pushBackCustomItem(tile(i, Size(40, 50)));
    scene->addChild(list);
    list->setInnerContainerPosition(Vec2(-300, 0));
    compared();

    // Every item shrinks: what shows now are items that were beyond the view.
    for (engine::Widget* item : list->getItems()) item->setContentSize(Size(8, 50));
    list->requestDoLayout();
    const cullingtest::TwoWays pictures = compared();
    EXPECT_GT(pictures.skipped, 0u);

    // A list that does not clip, left of the frame: its items grow into the frame, and only the
    // layout before the drawing puts them there.
    auto* beside = engine::ListView::create();
    beside->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    beside->setContentSize(Size(150, 30));
    beside->setPosition(-500, 10);
    beside->setItemsMargin(4);
    for (int i = 0; i < 30; ++i) beside->pushBackCustomItem(tile(i, Size(8, 30)));
    scene->addChild(beside);
    const size_t drawnBefore = cullingtest::drawnPixels(compared().culled);
    for (engine::Widget* item : beside->getItems()) item->setContentSize(Size(40, 30));
    beside->requestDoLayout();
    EXPECT_GT(cullingtest::drawnPixels(compared().culled), drawnBefore + 1000);
}

// Ten pages in a clipping page view, drawn at rest and through a turn two pages on.
TEST_F(ClipCullingTest, APageViewTurning) {
    auto* pages = engine::PageView::create();
    pages->setContentSize(Size(160, 120));
    pages->setPosition(20, 40);
    pages->setClippingEnabled(true);
    for (int i = 0; i < 10; ++i) {
        Layout* page = tile(i, Size(160, 120));
        page->addChild(sprite(Vec2(-3, 60)));  // sticks out to the left of its page
        pages->addPage(page);
    }
    scene->addChild(pages);
    pages->setCurrentPageIndex(4);
    EXPECT_GE(compared().skipped, 8u) << "the pages not in view";

    pages->scrollToPage(6);
    const int frames = int(std::ceil(engine::PageView::kScrollDuration / testsupport::kFrame)) + 1;
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        testsupport::stepFrames(1);
        compared();
    }
    EXPECT_EQ(pages->getCurrentPageIndex(), 6);
}
