#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/armature/ArmatureFixtures.h"
#include "tests/support/TestSupport.h"

namespace armaturetest {

// Atlas colours: the body's stored pixels are blue, the arm's red (premultiplied ARGB).
constexpr uint32_t kBodyPixel = 0xff0000ff;
constexpr uint32_t kArmPixel = 0xffff0000;

// The 128 x 64 atlas picture of demoAtlasPlist(): body pixels at (2, 2) 60 x 50, the arm's
// rotated footprint at (70, 4) 36 x 16.
inline engine::Image demoAtlasImage() {
    engine::Image image(128, 64);
    for (int y = 2; y < 52; ++y)
        for (int x = 2; x < 62; ++x) image.data()[y * 128 + x] = kBodyPixel;
    for (int y = 4; y < 20; ++y)
        for (int x = 70; x < 106; ++x) image.data()[y * 128 + x] = kArmPixel;
    return image;
}

inline void writeFile(const std::string& path, const std::string& text) {
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, path)) << path;
}

// Each test starts with empty caches and its own folder holding the demo export and atlas.
class ArmatureTestBase : public testing::Test {
protected:
    void SetUp() override {
        resetCaches();
        writeFile(dir.path() + "demo.ExportJson", demoExport());
        writeFile(dir.path() + "demo0.plist", demoAtlasPlist());
        ASSERT_TRUE(demoAtlasImage().savePNG(dir.path() + "demo0.png"));
    }
    void TearDown() override { resetCaches(); }

    static void resetCaches() {
        engine::ArmatureDataManager::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }

    // Registers the demo export (with its own atlas paths) and creates an armature of it.
    engine::Armature* createDemo() {
        EXPECT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(dir.path() + "demo.ExportJson"));
        return engine::Armature::create("demo");
    }

    // Registers an export text written to `file` in the test folder.
    bool registerExport(const std::string& file, const std::string& text) {
        writeFile(dir.path() + file, text);
        return engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(dir.path() + file);
    }

    testsupport::TempDir dir;
};

// Ticks of the demo's "wave" (30 per second) as seconds.
inline float waveTicks(double ticks) { return float(ticks / 30.0); }

}  // namespace armaturetest
