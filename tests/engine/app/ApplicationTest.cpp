/*
 * Checks the order of the application's lifecycle hooks and the sizes and scales a view reports.
 * The first test drives a recording application through launch, background and foreground as a
 * host would. The second changes a view's frame and design size and reads back the results. Both
 * work on state that outlives a single object, such as the context attributes and the director.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"

using namespace engine;

namespace {

// An application whose hooks record their order and stop/start the frame loop like a host's.
class RecordingApp : public Application {
public:
    std::vector<std::string> calls;
    void initGLContextAttrs() override {
        calls.push_back("attrs");
        GLContextAttrs attrs;
        attrs.depthBits = 16;
        GLView::setGLContextAttrs(attrs);
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launched");
        return true;
    }
    void applicationDidEnterBackground() override {
        calls.push_back("background");
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        calls.push_back("foreground");
        Director::getInstance()->startAnimation();
    }
};

TEST(ApplicationTest, HooksRunInTheHostsOrder) {
    // The context attributes are static and the launch changes them, so they are put back at the
    // end for later tests.
    GLContextAttrs saved = GLView::getGLContextAttrs();
    {
        // The inner block ends the application's life, after which getInstance must answer null.
        RecordingApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(app.launch());
        EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 16);
        app.enterBackground();
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        app.enterForeground();
        EXPECT_TRUE(Director::getInstance()->isAnimating());
        EXPECT_EQ(app.calls, std::vector<std::string>({"attrs", "launched", "background", "foreground"}));
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    GLView::setGLContextAttrs(saved);
}

TEST(ApplicationTest, ViewKeepsTitleFrameZoomAndDesign) {
    GLView* view = GLView::createWithRect("MoReka 1.0", Rect(0, 0, 720, 1280), 0.7f);
    EXPECT_EQ(view->getViewName(), "MoReka 1.0");
    // The zoom factor of 0.7 does not change the reported frame size.
    EXPECT_EQ(view->getFrameSize(), Size(720, 1280));
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 0.7f);
    // Without a design resolution the design follows the frame.
    EXPECT_EQ(view->getDesignResolutionSize(), Size(720, 1280));
    view->setFrameSize(360, 1280);
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::EXACT_FIT);
    // Exact fit stretches each axis on its own.
    EXPECT_FLOAT_EQ(view->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.0f);
    EXPECT_EQ(view->getVisibleSize(), Size(720, 1280));
    EXPECT_EQ(view->getFrame().width(), 360);
    EXPECT_EQ(view->getFrame().height(), 1280);
}

}  // namespace
