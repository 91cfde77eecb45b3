/*
 * Checks how ListView places its items along one axis, when it lays them out again, and how it
 * shares touches with them. Items go in through pushBackCustomItem, which positions them at once,
 * but a later change of an item's size has no effect until a layout is requested or forced. The
 * inner container grows with the items and never gets smaller than the list itself. Positions
 * count from the bottom-left, so a vertical list fills from the top down with falling y.
 */
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::ListView;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::Widget;

class ListViewTest : public UiFixture {
protected:
    // The list is 200 x 100 and joins the scene while still empty, so items are added to a list
    // that is already in place.
    ListView* addList(ListView::Direction direction, float margin) {
        ListView* list = ListView::create();
        list->setContentSize(Size(200, 100));
        list->setDirection(direction);
        list->setItemsMargin(margin);
        scene->addChild(list);
        return list;
    }
    static Widget* item(float w, float h, Vec2 anchor) {
        Widget* widget = Widget::create();
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(anchor);
        return widget;
    }
    // The item's rectangle in the inner container.
    static Rect box(Widget* w) { return w->getBoundingBox(); }
};

// Items are centred across the list and packed along it, whatever their anchors. Vertical with
// margin 5: the inner height is 30 + 60 + 20 + 2 * 5 = 120, so the first item sits at y = 120 - 30
// = 90 and x = (200 - 50) / 2 = 75, and the second at 90 - 5 - 60 = 25. Horizontal with margin 10
// needs only 180, so the inner width stays 200; margin 30 needs 220 and widens it.
TEST_F(ListViewTest, LinesItemsUpInOrderWithTheMargin) {
    struct Case {
        const char* name;
        ListView::Direction direction;
        float margin;
        std::vector<Rect> expected;  // one rectangle per item below, in order
        Size inner;
    };
    // Items: 50 x 30 (anchor middle), 40 x 60 (anchor bottom-left), 70 x 20 (anchor top-right).
    const Case cases[] = {
        {"vertical, no margin",
         ListView::Direction::VERTICAL,
         0,
         {Rect(75, 80, 50, 30), Rect(80, 20, 40, 60), Rect(65, 0, 70, 20)},
         Size(200, 110)},
        {"vertical, margin 5",
         ListView::Direction::VERTICAL,
         5,
         {Rect(75, 90, 50, 30), Rect(80, 25, 40, 60), Rect(65, 0, 70, 20)},
         Size(200, 120)},
        {"horizontal, margin 10",
         ListView::Direction::HORIZONTAL,
         10,
         {Rect(0, 35, 50, 30), Rect(60, 20, 40, 60), Rect(110, 40, 70, 20)},
         Size(200, 100)},
        {"horizontal, margin 30 overflows",
         ListView::Direction::HORIZONTAL,
         30,
         {Rect(0, 35, 50, 30), Rect(80, 20, 40, 60), Rect(150, 40, 70, 20)},
         Size(220, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListView* list = addList(c.direction, c.margin);
        std::vector<Widget*> items = {item(50, 30, {0.5f, 0.5f}), item(40, 60, {0, 0}), item(70, 20, {1, 1})};
        for (Widget* w : items) list->pushBackCustomItem(w);
        ASSERT_EQ(list->getItems().size(), 3u);
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list->getItem(i), items[i]);
            EXPECT_EQ(list->getIndex(items[i]), static_cast<int>(i));
            // The bounding box takes the anchor out of the comparison; getPosition would differ
            // for items of equal placement but different anchors.
            const Rect b = box(items[i]);
            EXPECT_FLOAT_EQ(b.origin.x, c.expected[i].origin.x);
            EXPECT_FLOAT_EQ(b.origin.y, c.expected[i].origin.y);
        }
        EXPECT_EQ(list->getInnerContainerSize(), c.inner);
        // Takes this list out of the scene before the next case adds its own.
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, LaysOutAgainOnRequest) {
    ListView* list = addList(ListView::Direction::HORIZONTAL, 10);
    Widget* a = item(50, 30, {0, 0});
    Widget* b = item(50, 30, {0, 0});
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(b);
    // With the anchor at (0, 0) the position is the left edge: 50 wide plus margin 10.
    EXPECT_FLOAT_EQ(b->getPositionX(), 60);
    a->setContentSize(Size(80, 30));
    EXPECT_FLOAT_EQ(b->getPositionX(), 60) << "nothing moves until asked";
    // A request only takes effect with the next frame, hence the step before the check.
    list->requestDoLayout();
    testsupport::stepFrames(1);  // laid out before it is drawn
    EXPECT_FLOAT_EQ(b->getPositionX(), 90);
    a->setContentSize(Size(20, 30));
    // Forcing lays out within the call, with no frame in between: 20 + 10 = 30.
    list->forceDoLayout();
    EXPECT_FLOAT_EQ(b->getPositionX(), 30);
}

TEST_F(ListViewTest, RemovesItemsAndClosesTheGap) {
    ListView* list = addList(ListView::Direction::VERTICAL, 0);
    Widget* a = item(10, 40, {0, 0});
    Widget* b = item(10, 40, {0, 0});
    Widget* c = item(10, 40, {0, 0});
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(b);
    list->pushBackCustomItem(c);
    list->removeItem(1);
    EXPECT_EQ(list->getItems(), (std::vector<Widget*>{a, c}));
    // The two remaining items need 80, less than the list's 100, so the inner height is 100 and
    // they hang from the top: a at 60, c at 20.
    EXPECT_FLOAT_EQ(c->getPositionY(), 20);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 100));
}

TEST_F(ListViewTest, FindsItemsByName) {
    ListView* list = addList(ListView::Direction::HORIZONTAL, 0);
    Widget* w = item(10, 10, {0, 0});
    // The only item has index 0, so finding it under "3" shows that the lookup goes by name and
    // not by position.
    w->setName("3");
    list->pushBackCustomItem(w);
    EXPECT_EQ(list->getChildByName("3"), w);
    EXPECT_EQ(list->getChildByName<Widget*>("3"), w);
    EXPECT_EQ(list->getChildByName("4"), nullptr);
}

TEST_F(ListViewTest, ADragOnAButtonScrollsTheListInsteadOfClicking) {
    ListView* list = addList(ListView::Direction::HORIZONTAL, 0);
    std::vector<Widget*> items;
    for (int i = 0; i < 5; ++i) {
        Widget* w = item(100, 100, {0, 0});
        w->setTouchEnabled(true);  // swallowing, like a button
        list->pushBackCustomItem(w);
        items.push_back(w);
    }
    Recorder rec;
    rec.attach(items[1]);
    // Starts on item 1, which covers x 100..200, and moves 100 to the left. The inner width is 500
    // in a view of 200, so there is room to scroll by the full distance.
    drag({150, 50}, {50, 50});
    EXPECT_EQ(rec.count("click"), 0u);
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(-100, 0));
    tap({150, 50});  // now over item 2
    EXPECT_EQ(rec.count("click"), 0u);
    Recorder second;
    second.attach(items[2]);
    // Clicking item 2 shows that a tap at this point does produce clicks, so the zero counts for
    // item 1 are meaningful.
    tap({150, 50});
    EXPECT_EQ(second.count("click"), 1u);
}

}  // namespace
