/*
 * Builds a temporary application folder for each test and empties the process-wide caches around
 * it. SetUp clears the caches first, then writes the avatar's export, its atlas and the bone list,
 * and last lets the fresh manager read that list. Armatures are made on request from the export
 * and stay held until TearDown.
 */
#include "tests/avatar/ItemTestBase.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Skin.h"
#include "engine/base/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/support/AvatarFixtures.h"

using namespace avatartest;

void ItemTestBase::SetUp() {
    resetCaches();
    engine::FileUtils::getInstance()->setSearchPaths({app.path()});
    const std::string base = app.path() + "AnimatonData/exportjson/girl_stand/";
    ASSERT_TRUE(writeText(base + "girl_stand.ExportJson", avatarExport("girl_stand")));
    std::vector<AtlasFrame> frames;
    // The root bone gets no picture; each other bone has a grey frame under parts/, such as
    // parts/body.png for body.
    for (const TestBone& b : avatarBones())
        if (b.name != "root") frames.push_back({"parts/" + b.name + ".png", kGrey});
    ASSERT_TRUE(writeAtlas(base, "girl_stand0.png", "girl_stand0.plist", frames));
    ASSERT_TRUE(writeText(app.path() + "AnimatonData/bone.xml", boneXml()));
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");
}

void ItemTestBase::TearDown() {
    _armatures.clear();
    testsupport::resetEngine();
    resetCaches();
    engine::FileUtils::getInstance()->setSearchPaths({});
}

void ItemTestBase::resetCaches() {
    MKItemData::MKItemDataManager::ResetForTests();
    engine::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
}

engine::Armature* ItemTestBase::makeAvatarArmature() {
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "AnimatonData/exportjson/girl_stand/girl_stand.ExportJson");
    engine::Armature* armature = engine::Armature::create("girl_stand");
    // ASSERT_NE needs a void function, so a failure is recorded here and null goes back to the
    // caller.
    EXPECT_NE(armature, nullptr);
    if (armature) _armatures.emplace_back(armature);
    return armature;
}

std::string ItemTestBase::shown(engine::Armature* armature, const std::string& bone) {
    engine::Bone* b = armature->getBone(bone);
    if (!b) return "<no bone " + bone + ">";
    // A missing display and a display that is no Skin both end as null here and answer empty text.
    auto* skin = dynamic_cast<engine::Skin*>(b->getDisplayRenderNode());
    return skin ? skin->getDisplayName() : "";
}
