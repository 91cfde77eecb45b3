/*
 * Checks ScrollView's start position, its dragging limits and how it passes children on to its
 * inner container. Since y counts upwards, showing the top of taller content means a negative
 * offset: 100 - 300 = -200. In this setup both axes can move between -200 and 0. Tests drag with
 * simulated touches and read the inner container's position straight after release.
 */
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::ScrollView;
using engine::Size;
using engine::Vec2;
using Direction = ScrollView::Direction;

class ScrollViewTest : public UiFixture {
protected:
    // A 200 x 100 view at (100, 100) over a 400 x 300 inner container, showing its top-left.
    ScrollView* addView(Direction direction) {
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size(200, 100));
        view->setPosition(100, 100);
        view->setDirection(direction);
        view->setInnerContainerSize(Size(400, 300));
        scene->addChild(view);
        return view;
    }
};

TEST_F(ScrollViewTest, StartsAtTheTopLeft) {
    ScrollView* view = addView(Direction::VERTICAL);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -200));
    // A request below the view's 200 x 100 is raised to that size, which leaves nothing to scroll
    // and puts the offset at (0, 0).
    view->setInnerContainerSize(Size(50, 50));
    EXPECT_EQ(view->getInnerContainerSize(), Size(200, 100)) << "never smaller than the view";
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, DragsAlongItsDirectionsWithinBounds) {
    struct Case {
        const char* name;
        Direction direction;
        Vec2 move;
        Vec2 expected;
    };
    // Only the parts of a move along the allowed direction count: {30, 50} on a vertical view
    // gives y = -200 + 50 = -150 and leaves x at 0. Larger moves stop at the limits, so 500 ends
    // at 0 and not at 300.
    const Case cases[] = {
        {"vertical up", Direction::VERTICAL, {30, 50}, {0, -150}},
        {"vertical past the bottom edge", Direction::VERTICAL, {0, 500}, {0, 0}},
        {"vertical past the top edge", Direction::VERTICAL, {0, -40}, {0, -200}},
        {"horizontal left", Direction::HORIZONTAL, {-120, 60}, {-120, -200}},
        {"horizontal past the right edge", Direction::HORIZONTAL, {-900, 0}, {-200, -200}},
        {"both", Direction::BOTH, {-50, 70}, {-50, -130}},
        {"none", Direction::NONE, {-50, 70}, {0, -200}},
        {"below the drag threshold", Direction::BOTH, {10, 10}, {0, -200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = addView(c.direction);
        // The middle of the view. Some moves end far outside it, and the drag must still be
        // followed there.
        const Vec2 from(200, 150);
        drag(from, from + c.move);
        EXPECT_EQ(view->getInnerContainerPosition(), c.expected);
        EXPECT_FALSE(view->isDragging());
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer) {
    ScrollView* view = addView(Direction::VERTICAL);
    auto* child = engine::Node::create();
    view->addChild(child, 2, "row");
    // addChild on the view hands the node to the inner container, and lookup and removal by the
    // view work there too. The inner container itself must remain the view's child.
    EXPECT_EQ(child->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByName("row"), child);
    EXPECT_EQ(child->getLocalZOrder(), 2);
    view->removeChild(child);
    EXPECT_EQ(view->getChildByName("row"), nullptr);
    EXPECT_EQ(view->getInnerContainer()->getParent(), view);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewDoNotScroll) {
    ScrollView* view = addView(Direction::VERTICAL);
    // y = 150 is within the view's height, so only x = 50, left of its edge at 100, keeps the
    // touch out. Inside, this move would have scrolled to -100.
    drag({50, 150}, {50, 250});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -200));
}

}  // namespace
