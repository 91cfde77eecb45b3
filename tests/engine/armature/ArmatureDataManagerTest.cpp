/*
 * Checks what registering an armature export leaves behind in two shared registries, the
 * ArmatureDataManager and the SpriteFrameCache. A test takes an export text, often demoExport()
 * with an edit or two made by replaced(), and registers it under a file name in the fixture's
 * directory. It then looks at the armature data, the sprite frames and the captured log lines, and
 * where the effect only shows on a live object it creates an Armature and steps it. Exports are
 * registered before the armatures that use them are created, nested displays included.
 */
#include <gtest/gtest.h>

#include "engine/armature/ArmatureDataManager.h"
#include "tests/engine/armature/ArmatureTestEnv.h"

using namespace armaturetest;
using engine::Armature;
using engine::ArmatureDataManager;
using engine::SpriteFrameCache;

namespace {

// Gives these tests their own suite name on top of the shared base, which supplies the directory
// with demo.ExportJson and its atlas. The tests rely on starting with no export registered:
// BrokenExportsRegisterNothing, for one, expects no "demo" at all.
class ArmatureDataManagerTest : public ArmatureTestBase {};

TEST_F(ArmatureDataManagerTest, RelativeAndFullPathsRegisterOneExportOnce) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // FileUtils is a singleton, so the search paths are saved here and put back at the end;
    // otherwise later tests would resolve bare names against this test's directory.
    const auto searchPaths = files->getSearchPaths();
    files->addSearchPath(dir.path(), true);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    ASSERT_TRUE(manager->addArmatureFileInfo("demo.ExportJson"));
    const engine::ArmatureData* first = manager->getArmatureData("demo");
    ASSERT_NE(first, nullptr);
    // A changed file is not read again: the same export registered twice loads once.
    writeFile(dir.path() + "demo.ExportJson", "not json at all");
    // Capturing starts after the good load, so an empty log means that neither repeat tried to
    // parse the overwritten text.
    testsupport::LogCapture logs;
    EXPECT_TRUE(manager->addArmatureFileInfo(dir.path() + "demo.ExportJson"));
    EXPECT_TRUE(manager->addArmatureFileInfo("", "", "demo.ExportJson"));
    EXPECT_EQ(manager->getArmatureData("demo"), first);
    EXPECT_TRUE(logs.texts().empty());
    EXPECT_TRUE(manager->isArmatureFileLoaded("demo.ExportJson"));
    files->setSearchPaths(searchPaths);
}

TEST_F(ArmatureDataManagerTest, EmptyAtlasPathsUseTheExportsOwnAtlases) {
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(dir.path() + "demo.ExportJson"));
    engine::SpriteFrame* arm = SpriteFrameCache::getInstance()->getSpriteFrameByName("parts/arm.png");
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->isRotated());
    // The original size is the untrimmed sourceSize of the atlas entry, not the stored 16 x 36
    // frame.
    EXPECT_EQ(arm->getOriginalSize(), engine::Size(20, 40));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("parts/body.png"), nullptr);
}

TEST_F(ArmatureDataManagerTest, GivenAtlasPathsAreUsedInstead) {
    // The export's own atlas names point nowhere; the caller names the real ones.
    const std::string text = replaced(replaced(demoExport(), "[ \"demo0.plist\" ]", "[ \"missing0.plist\" ]"),
                                      "[ \"demo0.png\" ]", "[ \"missing0.png\" ]");
    writeFile(dir.path() + "given.ExportJson", text);
    writeFile(dir.path() + "sheet.plist", demoAtlasPlist());
    ASSERT_TRUE(demoAtlasImage().savePNG(dir.path() + "sheet.png"));
    // The image comes first, then the plist, then the export. With the export's own lists pointing
    // to missing files, parts/arm.png has to come from sheet.plist.
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(
        dir.path() + "sheet.png", dir.path() + "sheet.plist", dir.path() + "given.ExportJson"));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("parts/arm.png"), nullptr);
    EXPECT_NE(Armature::create("demo"), nullptr);
}

TEST_F(ArmatureDataManagerTest, ExportWithoutAtlasStillRegisters) {
    testsupport::LogCapture logs;
    // A missing atlas is only logged: the call still succeeds, and the armature is built from its
    // bone data.
    ASSERT_TRUE(
        registerExport("alone.ExportJson", replaced(demoExport(), "[ \"demo0.plist\" ]", "[ \"nothere.plist\" ]")));
    EXPECT_TRUE(logs.contains("nothere.plist"));
    Armature* armature = Armature::create("demo");
    ASSERT_NE(armature, nullptr);
    // No frames: the bones exist but show nothing.
    EXPECT_EQ(armature->getBone("arm")->getDisplayRenderNode(), nullptr);
}

// Broken files never crash: one log line naming the file and the member, nothing registered.
TEST_F(ArmatureDataManagerTest, BrokenExportsRegisterNothing) {
    const std::string& d = demoExport();
    // For a wrong type the JSON stays valid: the original array moves under an extra "x" member
    // and a number takes its place. The cycle case makes the arm the parent of the body, which is
    // already the arm's parent.
    struct Case {
        const char* file;
        std::string text;  // empty: the file is not written
        const char* logged;
    } cases[] = {
        {"missing.ExportJson", "", "file not found"},
        {"garbage.ExportJson", "<xml/>", "not JSON"},
        {"noname.ExportJson", replaced(d, "\"name\": \"demo\", \"version\"", "\"version\""),
         "armature_data[0].name: missing"},
        {"types.ExportJson", replaced(d, "\"bone_data\": [", "\"bone_data\": 5, \"x\": ["), "bone_data: not an array"},
        {"cycle.ExportJson", replaced(d, "\"parent\": \"\"", "\"parent\": \"arm\""), "cycle of parents"},
        {"frames.ExportJson", replaced(d, "\"frame_data\": [", "\"frame_data\": 12, \"x\": ["),
         "frame_data: not an array"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps lines of earlier cases out of the count below.
        testsupport::LogCapture logs;
        if (!c.text.empty()) writeFile(dir.path() + c.file, c.text);
        EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo(dir.path() + c.file)) << c.file;
        // ASSERT rather than EXPECT, because the next checks index texts()[0].
        ASSERT_EQ(logs.texts().size(), 1u) << c.file;
        EXPECT_NE(logs.texts()[0].find(c.file), std::string::npos) << logs.texts()[0];
        EXPECT_NE(logs.texts()[0].find(c.logged), std::string::npos) << logs.texts()[0];
        EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("demo"), nullptr) << c.file;
        // The edited exports still name demo0.plist, so this also shows that a rejected export
        // does not leave its atlas frames in the cache.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("parts/arm.png"), nullptr) << c.file;
        EXPECT_FALSE(ArmatureDataManager::getInstance()->isArmatureFileLoaded(dir.path() + c.file));
    }
}

// Tolerated faults load and play by the stated rules.
TEST_F(ArmatureDataManagerTest, ToleratedFaultsPlay) {
    std::string text = replaced(demoExport(), "\"parent\": \"body\"", "\"parent\": \"ghost\"");
    // The arm's last key first, and an index beyond the arm's one display on key 10.
    text = replaced(text, "{ \"fi\": 10, \"dI\": 0,", "{ \"fi\": 10, \"dI\": 3,");
    ASSERT_TRUE(registerExport("tolerant.ExportJson", text));
    Armature* armature = Armature::create("demo");
    ASSERT_NE(armature, nullptr);
    engine::Bone* arm = armature->getBone("arm");
    EXPECT_EQ(arm->getParentBone(), nullptr);  // unknown parent: a root bone
    // Without a parent the arm stands at its own x of 30; under the body it would be at 100 + 30 =
    // 130.
    EXPECT_NEAR(arm->getWorldInfo().x, 30, 1e-4);
    armature->getAnimation()->play("wave", 0);
    // A position is the share of the 20-tick pass times 19, so 220 / 19 ticks give position 11.
    // Display index 3 is out of range for the arm's single display and ends up as -1, hidden.
    armature->update(waveTicks(220.0 / 19.0));  // past key 10
    EXPECT_EQ(arm->getDisplayIndex(), -1);
    EXPECT_EQ(arm->getDisplayRenderNode(), nullptr);
    // The segment 0 → 10 ends hidden, so it held key 0's values.
    armature->getAnimation()->play("wave", 0);
    // Position 5, half-way between the two keys: with an ordinary tween x would already have moved
    // from 0 towards 5.
    armature->update(waveTicks(100.0 / 19.0));
    EXPECT_NEAR(arm->getFrameDelta().x, 0, 1e-4);
}

TEST_F(ArmatureDataManagerTest, FirstExportOfANameWins) {
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(dir.path() + "demo.ExportJson"));
    const engine::ArmatureData* first = ArmatureDataManager::getInstance()->getArmatureData("demo");
    testsupport::LogCapture logs;
    // The armature name is the same and only the arm's x differs. The clash is logged, yet the
    // call still succeeds.
    ASSERT_TRUE(registerExport("second.ExportJson", replaced(demoExport(), "\"x\": 30.0", "\"x\": 31.0")));
    EXPECT_TRUE(logs.contains("already registered"));
    EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("demo"), first);
    // Removing the file that supplied the data takes the name away completely; the definition in
    // second.ExportJson does not step in.
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(dir.path() + "demo.ExportJson");
    EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("demo"), nullptr);
}

// One export with two armatures. "host" shows "demo" on a bone turned by 90° (1.5707963 rad);
// "selfish" has one display that names itself and one of displayType 2, which is logged as a
// particle display.
const char* kNestedExport = R"({
  "armature_data": [
    { "name": "host", "version": 1.6, "bone_data": [
      { "name": "hand", "x": 50.0, "y": 0.0, "kX": 1.5707963, "kY": -1.5707963,
        "display_data": [ { "name": "demo", "displayType": 1 } ] } ] },
    { "name": "selfish", "version": 1.6, "bone_data": [
      { "name": "b", "display_data": [ { "name": "selfish", "displayType": 1 } ] },
      { "name": "fx", "display_data": [ { "displayType": 2, "plist": "fire.plist" } ] } ] } ],
  "animation_data": [
    { "name": "host", "mov_data": [ { "name": "m", "dr": 0, "lp": false,
      "mov_bone_data": [ { "name": "hand", "frame_data": [ { "fi": 0 } ] } ] } ] },
    { "name": "selfish", "mov_data": [] } ]
})";

TEST_F(ArmatureDataManagerTest, NestedArmatureDisplays) {
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(dir.path() + "demo.ExportJson"));
    ASSERT_TRUE(registerExport("nested.ExportJson", kNestedExport));
    Armature* host = Armature::create("host");
    ASSERT_NE(host, nullptr);
    engine::Bone* hand = host->getBone("hand");
    Armature* nested = hand->getChildArmature();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getParentBone(), hand);
    host->update(testsupport::kFrame);
    // The nested root bone "body" (100, 0) hangs under the hand: turned 90° clockwise at (50, 0).
    const auto& body = nested->getBone("body")->getWorldInfo();
    // Turning (100, 0) by 90° clockwise gives (0, -100), and adding the hand's (50, 0) gives (50,
    // -100).
    EXPECT_NEAR(body.x, 50, 1e-3);
    EXPECT_NEAR(body.y, -100, 1e-3);

    testsupport::LogCapture logs;
    // Creation has to stop at the display that names its own armature, since building it would
    // nest without end.
    Armature* selfish = Armature::create("selfish");
    ASSERT_NE(selfish, nullptr);  // the self-nesting display is left empty
    EXPECT_EQ(selfish->getBone("b")->getDisplayRenderNode(), nullptr);
    EXPECT_TRUE(logs.contains("contains itself"));
    EXPECT_TRUE(logs.contains("particle display (fire.plist)"));
}

}  // namespace
