// The dress-up zone drawn with culling on and off: the same pictures at rest and at every frame
// of a page turn, while the pages out of view are not visited. (The zone's saved pictures are
// compared both ways too, in ZonePictureTest.)
#include <gtest/gtest.h>

#include <cmath>

#include "engine/node/Scene.h"
#include "engine/ui/PageView.h"
#include "src/data/ZoneData.h"
#include "tests/support/CullingCompare.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

class ZoneCullingTest : public ZoneSceneFixture {
protected:
    static cullingtest::TwoWays compared() {
        return cullingtest::expectSameWithCullingOff(engine::Director::getInstance()->getRunningScene(), 720, 1280);
    }
};

}  // namespace

TEST_F(ZoneCullingTest, SamePicturesAtRestAndThroughATurnWithThePagesAsideSkipped) {
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dressedAs(zone->getArmature(), kGirl); }, 30));
    testsupport::stepFrames(2);
    // The type with the most pages.
    int fid = 1;
    for (int f = 2; f <= 10; ++f)
        if (ZoneData::GetInstance()->getOneTypePageData(f).size() >
            ZoneData::GetInstance()->getOneTypePageData(fid).size())
            fid = f;
    chooseType(zone, fid);
    testsupport::stepFrames(2);
    engine::PageView* pages = zone->getPageDress();
    ASSERT_GE(pages->getPageCount(), 2u);
    const int last = int(pages->getPageCount()) - 1;
    EXPECT_GE(compared().skipped, size_t(last)) << "the pages beside the current one";

    // A turn to the last page, drawn at every frame of its animation.
    pages->scrollToPage(last);
    const int frames = int(std::ceil(engine::PageView::kScrollDuration / testsupport::kFrame)) + 1;
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        testsupport::stepFrames(1);
        compared();
    }
    EXPECT_EQ(pages->getCurrentPageIndex(), last);
}
