#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/EglContext.h"
#include "engine/render/Image.h"
#include "tests/render/PixelCompare.h"
#include "tests/support/TestSupport.h"

namespace {

// The demo tour's pictures in the order the tour takes them.
const char* const kPictures[] = {
    "01-start",          "02-zone",       "03-try-hair",  "04-try-clothes", "05-checkout",  "06-bought",
    "07-checkout-short", "08-refused",    "09-save",      "10-share",       "11-zone-show", "12-chat",
    "13-chat-hello",     "14-chat-reply", "15-chat-jump", "16-left-zone",   "17-exit"};

// Runs the demo tour headless with `renderer`, pictures into `out`; answers its exit status.
int runTour(const std::string& out, const std::string& renderer) {
    const std::string command = "mkdir -p " + out + " && bash " + MOREKA_SOURCE_DIR + "/scripts/run-tour.sh " +
                                MOREKA_BINARY_DIR + " " + MOREKA_SOURCE_DIR + "/content/tour/demo.tour " + out +
                                " --headless --renderer " + renderer + " >" + out + "run.txt 2>&1";
    return std::system(command.c_str());
}

// The same tour with the same steps and checks passes with either renderer, and its pictures
// (the zone, the checkout, the share window, the chat stage with bubbles...) are alike.
TEST(TourPicturesTest, BothRenderersPassTheTourAndDrawItsPicturesAlike) {
    std::string why;
    if (!engine::EglContext::createHeadless(&why)) GTEST_SKIP() << "no headless GLES 2 context: " << why;
    testsupport::TempDir dir;
    const std::string cairoDir = dir.path() + "cairo/", glesDir = dir.path() + "gles/";
    ASSERT_EQ(runTour(cairoDir, "cairo"), 0) << "see " << cairoDir << "run.txt";
    ASSERT_EQ(runTour(glesDir, "gles"), 0) << "see " << glesDir << "run.txt";
    for (const char* name : kPictures) {
        engine::Image cairo, gles;
        ASSERT_TRUE(cairo.loadPNG(cairoDir + name + ".png")) << name;
        ASSERT_TRUE(gles.loadPNG(glesDir + name + ".png")) << name;
        const rendercompare::PixelDiff diff = rendercompare::comparePictures(cairo, gles);
        rendercompare::savePictures(std::string("tour-") + name, cairo, gles);
        std::printf("tour %s: %s\n", name, rendercompare::describe(diff).c_str());
        // The two tours are separate runs, but a tour steps no frame while the server is busy,
        // so both show the same moments: only the renderers differ.
        EXPECT_TRUE(rendercompare::withinTolerance(diff)) << name << ": " << rendercompare::describe(diff);
    }
}

}  // namespace
