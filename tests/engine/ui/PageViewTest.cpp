/*
 * Drives PageView with simulated touches and frames, checking which page it ends on, where its
 * content sits and which events come out. The fixture builds the view and logs the page index at
 * each TURNING event. Releasing a swipe only starts an animation, so tests step kSettleFrames
 * frames before they check the final page. Page n is shown when the inner container is at x = -400
 * * n.
 */
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Layout;
using engine::PageView;
using engine::Vec2;
using engine::Widget;

// Frames the turning animation needs, with one to spare.
const int kSettleFrames = static_cast<int>(std::ceil(PageView::kScrollDuration / testsupport::kFrame)) + 1;

class PageViewTest : public UiFixture {
protected:
    // A 400 x 300 page view at (100, 100) with `pages` pages; each page holds a 100 x 100
    // non-swallowing widget at (150, 100) of the page (so (250..350, 200..300) on screen).
    PageView* addPageView(int pages) {
        view = PageView::create();
        view->setContentSize(engine::Size(400, 300));
        view->setPosition(100, 100);
        view->setClippingEnabled(true);
        // The listener reads the `view` member when it fires, not the view it was added to, so
        // `view` has to point at the view under test.
        view->addEventListener([this](engine::Ref*, PageView::EventType type) {
            if (type == PageView::EventType::TURNING) turns.push_back(view->getCurrentPageIndex());
        });
        for (int i = 0; i < pages; ++i) {
            Layout* page = Layout::create();
            page->setContentSize(engine::Size(400, 300));
            Widget* child = Widget::create();
            child->setAnchorPoint(Vec2(0, 0));
            child->setContentSize(engine::Size(100, 100));
            child->setPosition(150, 100);
            child->setTouchEnabled(true);
            // Leaves the touch open to the page view behind the child, the counterpart of the
            // swallowing button tested further down.
            child->setSwallowTouches(false);
            page->addChild(child);
            // After one call children[i] is the child on page i. A second call appends, so the
            // vector must be cleared first to keep that match.
            children.push_back(child);
            view->addPage(page);
        }
        scene->addChild(view);
        return view;
    }

    PageView* view = nullptr;
    std::vector<Widget*> children;
    std::vector<int> turns;  // page index at each TURNING
};

TEST_F(PageViewTest, PlacesPagesSideBySide) {
    addPageView(3);
    ASSERT_EQ(view->getPageCount(), 3u);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->getPage(i)->getPosition(), Vec2(400.0f * i, 0));
    EXPECT_EQ(view->getInnerContainerSize(), engine::Size(1200, 300));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    // One past the last page gives null.
    EXPECT_EQ(view->getPage(3), nullptr);
}

TEST_F(PageViewTest, ADragOnANonSwallowingChildTurnsThePageWithoutItsClick) {
    addPageView(3);
    Recorder child;
    child.attach(children[0]);
    // Starts on the child and moves 200 to the left. Once the page view takes the gesture over,
    // the child must get a single CANCELED in place of ENDED, and lose its highlight.
    drag({300, 250}, {100, 250});
    EXPECT_TRUE(turns.empty()) << "the event follows the scroll animation";
    testsupport::stepFrames(kSettleFrames);
    EXPECT_EQ(turns, std::vector<int>{1});
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-400, 0));
    EXPECT_EQ(child.count("click"), 0u);
    EXPECT_EQ(child.count("ENDED"), 0u);
    EXPECT_EQ(child.count("CANCELED"), 1u);
    EXPECT_FALSE(children[0]->isHighlighted());
}

TEST_F(PageViewTest, ATapOnTheChildClicksAndTurnsNothing) {
    addPageView(3);
    Recorder child;
    child.attach(children[0]);
    touch(Code::BEGAN, {300, 250});
    touch(Code::MOVED, {310, 255});  // a wobble below the drag threshold
    touch(Code::ENDED, {310, 255});
    // Gives an unwanted turn time to show itself; without these frames the checks below could pass
    // too early.
    testsupport::stepFrames(kSettleFrames);
    EXPECT_EQ(child.events, (std::vector<std::string>{"BEGAN", "MOVED", "ENDED", "click"}));
    EXPECT_TRUE(turns.empty());
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(PageViewTest, SwipesTurnWithinThePages) {
    struct Case {
        const char* name;
        int startPage;
        float dx;
        int endPage;
        bool turned;
    };
    // A drag of 60 falls back to the same page and one of 100 turns it, so the threshold itself
    // counts as a turn. Swipes beyond the first or last page end where they began.
    const Case cases[] = {
        {"left turns forward", 0, -200, 1, true},      {"right turns back", 1, 200, 0, true},
        {"right on the first page", 0, 200, 0, false}, {"left on the last page", 2, -200, 2, false},
        {"too short springs back", 1, -60, 1, false},  {"just at the threshold", 1, -100, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addPageView(3);
        // This jump must raise no TURNING event: the case that starts on page 1 and springs back
        // expects none at all.
        view->setCurrentPageIndex(c.startPage);
        // Start on empty page space, away from the child.
        drag({300, 150}, {300 + c.dx, 150});
        testsupport::stepFrames(kSettleFrames);
        EXPECT_EQ(view->getCurrentPageIndex(), c.endPage);
        EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-400.0f * c.endPage, 0));
        EXPECT_EQ(turns.size(), c.turned ? 1u : 0u);
        EXPECT_FALSE(view->isScrolling());
        view->removeFromParent();
        // These pointers belong to the removed view, and the event count must start from zero for
        // the next case.
        children.clear();
        turns.clear();
    }
}

TEST_F(PageViewTest, ContentFollowsTheFingerWithinBounds) {
    addPageView(2);
    touch(Code::BEGAN, {300, 150});
    touch(Code::MOVED, {250, 150});
    // The full 50 is applied, with nothing held back for the drag threshold.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-50, 0));
    touch(Code::MOVED, {400, 150});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0)) << "no space uncovered before the first page";
    // The offset is measured from where the touch began, not from the last event. The finger is
    // back at x = 300, so the offset is 0; adding up single steps would give -100 after the stop
    // at the edge.
    touch(Code::MOVED, {300, 400});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0)) << "vertical movement does not scroll";
    touch(Code::ENDED, {300, 400});
}

TEST_F(PageViewTest, ScrollAnimatesOverItsDuration) {
    addPageView(3);
    view->scrollToPage(2);
    testsupport::stepFrames(1);
    const float x = view->getInnerContainerPosition().x;
    // After one frame the content must be strictly between start and target, which rules out both
    // a jump and a late start.
    EXPECT_LT(x, 0);
    EXPECT_GT(x, -800);
    EXPECT_TRUE(view->isScrolling());
    testsupport::stepFrames(kSettleFrames);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-800, 0));
    // Passing page 1 on the way raises no event of its own.
    EXPECT_EQ(turns, std::vector<int>{2});
}

TEST_F(PageViewTest, ASwallowingButtonOnAPageIsTakenOverToo) {
    addPageView(2);
    auto* button = engine::Button::create();
    button->setContentSize(engine::Size(100, 100));
    button->setPosition(250, 250);  // (300..400, 300..400) on screen
    view->getPage(0)->addChild(button);
    Recorder rec;
    rec.attach(button);
    // Starts in the middle of the button and above the fixture's child, which ends at y = 300.
    drag({350, 350}, {150, 350});
    testsupport::stepFrames(kSettleFrames);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(rec.count("click"), 0u);
}

TEST_F(PageViewTest, RemovesAllPages) {
    addPageView(3);
    view->setCurrentPageIndex(2);
    view->removeAllPages();
    EXPECT_EQ(view->getPageCount(), 0u);
    // -1 stands for "no page", and the first page added later becomes page 0 without a call to
    // select it.
    EXPECT_EQ(view->getCurrentPageIndex(), -1);
    drag({300, 150}, {100, 150});
    testsupport::stepFrames(kSettleFrames);
    EXPECT_TRUE(turns.empty());
    Layout* page = Layout::create();
    view->addPage(page);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(page->getPosition(), Vec2(0, 0));
}

TEST_F(PageViewTest, RebuildingPagesDuringADragOnAChildIsSafe) {
    addPageView(2);
    touch(Code::BEGAN, {300, 250});
    touch(Code::MOVED, {200, 250});
    // The child under the finger leaves the tree in the middle of the gesture. The remaining
    // events must cope with no page and no touched child, and ENDED must still finish the drag.
    view->removeAllPages();
    touch(Code::MOVED, {100, 250});
    touch(Code::ENDED, {100, 250});
    testsupport::stepFrames(kSettleFrames);
    EXPECT_EQ(view->getCurrentPageIndex(), -1);
    EXPECT_FALSE(view->isDragging());
}

}  // namespace
