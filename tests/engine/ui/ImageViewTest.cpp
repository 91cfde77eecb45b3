/*
 * Checks how an ImageView's size and its picture affect each other. Without a set size the view
 * follows each picture loaded; with one, the renderer is scaled to fill it. A failed load changes
 * nothing but the log.
 */
#include "engine/node/Sprite.h"
#include "engine/ui/ImageView.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::ImageView;
using engine::Size;

class ImageViewTest : public UiFixture {};

TEST_F(ImageViewTest, LoadsPicturesAtRunTimeAndKeepsTheOldOneOnFailure) {
    const std::string small = writePicture("small.png", 20, 10);
    const std::string big = writePicture("big.png", 200, 100);
    ImageView* view = ImageView::create(small);
    ASSERT_TRUE(view);
    scene->addChild(view);
    EXPECT_EQ(view->getContentSize(), Size(20, 10));
    EXPECT_TRUE(view->loadTexture(big));
    EXPECT_EQ(view->getContentSize(), Size(200, 100));
    EXPECT_EQ(view->getTextureFile(), big);

    testsupport::LogCapture log;
    EXPECT_FALSE(view->loadTexture(dir.path() + "nothing.png"));
    EXPECT_EQ(view->getTextureFile(), big);
    // The renderer must still show the old texture too; the file name alone would not prove that.
    EXPECT_EQ(view->getRenderer()->getTexture(), engine::TextureCache::getInstance()->getTextureForKey(big));
    EXPECT_TRUE(log.contains("nothing.png"));
    EXPECT_EQ(ImageView::create(dir.path() + "nothing.png"), nullptr);
}

TEST_F(ImageViewTest, ASetSizeStretchesThePicture) {
    ImageView* view = ImageView::create(writePicture("p.png", 50, 40));
    scene->addChild(view);
    view->setContentSize(Size(100, 20));
    view->loadTexture(writePicture("q.png", 25, 5));
    EXPECT_EQ(view->getContentSize(), Size(100, 20));
    // The scale is worked out anew for the new picture: 100 / 25 and 20 / 5 are both 4, where the
    // first picture needed 2 and 0.5.
    EXPECT_FLOAT_EQ(view->getRenderer()->getScaleX(), 4);
    EXPECT_FLOAT_EQ(view->getRenderer()->getScaleY(), 4);
    // Gives up the set size, so the view shrinks back to the picture and the scale returns to 1.
    view->setSizeFromPicture(true);
    EXPECT_EQ(view->getContentSize(), Size(25, 5));
    EXPECT_FLOAT_EQ(view->getRenderer()->getScaleX(), 1);
}

}  // namespace
