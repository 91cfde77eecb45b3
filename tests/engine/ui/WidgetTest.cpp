/*
 * Drives widgets with injected touches and compares the reported phases, clicks, highlight and
 * stored positions with what is expected. Each test places its widget through the fixture's
 * helper; those that care about the order of events attach a Recorder before the first touch.
 * Loops over several cases remove their widgets at the end of each pass, because every pass puts
 * new ones at the same place.
 */
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vec2;
using engine::Widget;
using Strings = std::vector<std::string>;

class WidgetTest : public UiFixture {
protected:
    // A 100 x 50 touch-enabled widget whose rectangle spans (100, 100) to (200, 150).
    Widget* addWidget(engine::Node* parent = nullptr) {
        Widget* w = Widget::create();
        w->setContentSize(engine::Size(100, 50));
        // The anchor is the bottom-left corner, so the position is that corner and the far edges
        // follow by adding the size: 100 + 100 = 200 and 100 + 50 = 150.
        w->setAnchorPoint(Vec2(0, 0));
        w->setPosition(100, 100);
        w->setTouchEnabled(true);
        (parent ? parent : scene)->addChild(w);
        return w;
    }
};

TEST_F(WidgetTest, ReportsPhasesAndClicksOnlyForReleasesInside) {
    struct Case {
        const char* name;
        std::vector<std::pair<UiFixture::Code, Vec2>> touches;
        Strings expected;
    };
    using C = UiFixture::Code;
    // The release point alone decides between ENDED with a click and CANCELED: x = 250 lies past
    // the right edge at 200, yet a touch that leaves and returns still clicks. A touch that begins
    // outside, as at x = 99 or y = 151, is never reported, even if it moves or ends inside.
    const Case cases[] = {
        {"tap inside", {{C::BEGAN, {150, 120}}, {C::ENDED, {150, 120}}}, {"BEGAN", "ENDED", "click"}},
        {"tap on the bottom-left corner",
         {{C::BEGAN, {100, 100}}, {C::ENDED, {100, 100}}},
         {"BEGAN", "ENDED", "click"}},
        {"move within, release inside",
         {{C::BEGAN, {110, 110}}, {C::MOVED, {190, 140}}, {C::ENDED, {190, 140}}},
         {"BEGAN", "MOVED", "ENDED", "click"}},
        {"released outside",
         {{C::BEGAN, {150, 120}}, {C::MOVED, {250, 120}}, {C::ENDED, {250, 120}}},
         {"BEGAN", "MOVED", "CANCELED"}},
        {"out and back in",
         {{C::BEGAN, {150, 120}}, {C::MOVED, {250, 120}}, {C::MOVED, {150, 120}}, {C::ENDED, {150, 120}}},
         {"BEGAN", "MOVED", "MOVED", "ENDED", "click"}},
        {"cancelled", {{C::BEGAN, {150, 120}}, {C::CANCELLED, {150, 120}}}, {"BEGAN", "CANCELED"}},
        {"began outside", {{C::BEGAN, {99, 120}}, {C::MOVED, {150, 120}}, {C::ENDED, {150, 120}}}, {}},
        {"began above", {{C::BEGAN, {150, 151}}, {C::ENDED, {150, 120}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Widget* w = addWidget();
        Recorder rec;
        rec.attach(w);
        for (const auto& t : c.touches) touch(t.first, t.second);
        EXPECT_EQ(rec.events, c.expected);
        EXPECT_FALSE(w->isHighlighted());
        // The scene would otherwise keep this widget under the next case's one, where it could
        // take part in the same touches.
        w->removeFromParent();
    }
}

TEST_F(WidgetTest, KeepsTouchPositionsAndHighlightsWhileHeldInside) {
    Widget* w = addWidget();
    touch(Code::BEGAN, {120, 110});
    EXPECT_TRUE(w->isHighlighted());
    touch(Code::MOVED, {300, 110});
    EXPECT_FALSE(w->isHighlighted());
    // Coming back inside restores the highlight within the same touch; no new press is needed.
    touch(Code::MOVED, {130, 140});
    EXPECT_TRUE(w->isHighlighted());
    touch(Code::ENDED, {135, 145});
    EXPECT_FALSE(w->isHighlighted());
    EXPECT_EQ(w->getTouchBeganPosition(), Vec2(120, 110));
    // The release at (135, 145) does not overwrite the move position, which stays at the last
    // MOVED point.
    EXPECT_EQ(w->getTouchMovePosition(), Vec2(130, 140));
    EXPECT_EQ(w->getTouchEndPosition(), Vec2(135, 145));
}

TEST_F(WidgetTest, IgnoresTouchesWhenItCannotTakeThem) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the last case
        // reaches the parent through the widget itself.
        void (*disable)(Widget*);
    };
    const Case cases[] = {
        {"disabled", [](Widget* w) { w->setEnabled(false); }},
        {"touch disabled", [](Widget* w) { w->setTouchEnabled(false); }},
        {"invisible", [](Widget* w) { w->setVisible(false); }},
        {"parent invisible", [](Widget* w) { w->getParent()->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parent for each case, so that hiding it touches neither the scene nor the next
        // case.
        auto* parent = engine::Node::create();
        scene->addChild(parent);
        Widget* w = addWidget(parent);
        Recorder rec;
        rec.attach(w);
        // Comes after attaching and before the tap, so the listeners are in place and silence can
        // only come from the changed state.
        c.disable(w);
        tap({150, 120});
        EXPECT_TRUE(rec.events.empty());
        parent->removeFromParent();
    }
}

TEST_F(WidgetTest, NotBrightStillTakesTouches) {
    Widget* w = addWidget();
    Recorder rec;
    rec.attach(w);
    w->setBright(false);
    tap({150, 120});
    EXPECT_EQ(rec.count("click"), 1u);
}

TEST_F(WidgetTest, DisablingMidTouchEndsItAsCancelled) {
    Widget* w = addWidget();
    Recorder rec;
    rec.attach(w);
    touch(Code::BEGAN, {150, 120});
    w->setEnabled(false);
    // The record is compared after the release, so it also shows that the release adds neither
    // ENDED nor a click to the one CANCELED.
    touch(Code::ENDED, {150, 120});
    EXPECT_EQ(rec.events, (Strings{"BEGAN", "CANCELED"}));
}

TEST_F(WidgetTest, SwallowingDecidesWhetherTheWidgetBehindHearsTheTouch) {
    for (bool swallow : {true, false}) {
        SCOPED_TRACE(swallow ? "swallowing" : "passing on");
        Widget* back = addWidget();
        Widget* front = addWidget();  // added later: drawn, and touched, first
        front->setSwallowTouches(swallow);
        Recorder backRec, frontRec;
        backRec.attach(back);
        frontRec.attach(front);
        tap({150, 120});
        EXPECT_EQ(frontRec.events, (Strings{"BEGAN", "ENDED", "click"}));
        EXPECT_EQ(backRec.events, (swallow ? Strings{} : Strings{"BEGAN", "ENDED", "click"}));
        // Both must go, or the second pass would find the swallowing widget of the first still on
        // the scene.
        back->removeFromParent();
        front->removeFromParent();
    }
}

TEST_F(WidgetTest, HitTestFollowsTransformsAndClippingParents) {
    engine::Layout* clip = engine::Layout::create();
    clip->setContentSize(engine::Size(150, 300));
    clip->setClippingEnabled(true);
    scene->addChild(clip);
    Widget* w = addWidget(clip);
    w->setScale(2);  // now (100, 100) to (300, 200), cut at x = 150 by the panel
    struct Case {
        Vec2 point;
        bool hit;
    };
    // (120, 190) is inside only thanks to the scale, as the unscaled top is at 150. (160, 150) is
    // within the widget but beyond the panel's edge, and (90, 150) is within the panel but left of
    // the widget.
    const Case cases[] = {{{120, 190}, true}, {{149, 101}, true}, {{160, 150}, false}, {{90, 150}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(w->hitTest(c.point), c.hit);
    }
    clip->setClippingEnabled(false);
    // The point refused above now hits, which shows that clipping alone had excluded it.
    EXPECT_TRUE(w->hitTest({160, 150}));
}

TEST_F(WidgetTest, ACallbackMayRemoveTheWidget) {
    Widget* w = addWidget();
    int clicks = 0;
    w->addClickEventListener([&](engine::Ref* sender) {
        ++clicks;
        static_cast<Widget*>(sender)->removeFromParent();
    });
    tap({150, 120});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The second tap lands where the widget was and must reach nobody, so the count stays at 1.
    tap({150, 120});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, LeavingTheStageMidTouchCancelsIt) {
    Widget* w = addWidget();
    // Removal drops the parent's reference; this one keeps the widget alive for the highlight
    // check below. The release at the end balances it, or the fixture's live count would report a
    // leak.
    w->retain();
    Recorder rec;
    rec.attach(w);
    touch(Code::BEGAN, {150, 120});
    w->removeFromParent();
    touch(Code::ENDED, {150, 120});
    EXPECT_EQ(rec.events, (Strings{"BEGAN", "CANCELED"}));
    EXPECT_FALSE(w->isHighlighted());
    w->release();
}

}  // namespace
