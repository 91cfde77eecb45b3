/*
 * Builds the world a test runs in: a temporary application folder with both genders' exports,
 * default skins, bone table and standby configuration, and a running scene over it. SetUp writes
 * these files before the item manager reads any, and sets the search path because they are named
 * relative to the folder. Dress packages take two steps with the server start between them:
 * servePackage zips an item folder and keeps its md5, and recordPackages writes the database rows.
 */
#include "tests/avatar/AvatarTestFixture.h"

#include "engine/app/Director.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Skin.h"
#include "engine/base/FileUtils.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/resource/DataBase.h"
#include "tests/avatar/ItemTestBase.h"

using namespace avatartest;

namespace {

void writeExport(const std::string& root, const std::string& fullName, const std::string& eventText) {
    const std::string base = root + "AnimatonData/exportjson/" + fullName + "/";
    ASSERT_TRUE(writeText(base + fullName + ".ExportJson", avatarExport(fullName, eventText)));
    std::vector<AtlasFrame> frames;
    // The frame names must match the pictures the export names, "parts/<bone>.png"; "root" has no
    // picture and so no frame.
    for (const TestBone& b : avatarBones())
        if (b.name != "root") frames.push_back({"parts/" + b.name + ".png", kGrey});
    ASSERT_TRUE(writeAtlas(base, fullName + "0.png", fullName + "0.plist", frames));
}

}  // namespace

void AvatarTestFixture::SetUp() {
    ResourceTestFixture::SetUp();
    ItemTestBase::resetCaches();
    engine::FileUtils::getInstance()->setSearchPaths({app.path()});
    for (const char* gender : {"girl", "boy"}) {
        const std::string g = gender;
        writeExport(app.path(), g + "_stand", "");
        writeExport(app.path(), g + "_wave", "evt_1");
        const std::string skins = app.path() + "AnimatonData/DefaultSkin/";
        ASSERT_TRUE(
            writeItem(skins + "default_body_" + g, "body", {{"", "", "0", "0", {{"body", "body.png"}}}}, kCyan));
        ASSERT_TRUE(writeItem(skins + "default_underclothes_" + g, "underclothes",
                              {{"", "", "0", "0", {{"underclothes", "under.png"}}}}, kMagenta));
    }
    ASSERT_TRUE(writeText(app.path() + "AnimatonData/bone.xml", boneXml()));
    ASSERT_TRUE(writeText(app.path() + "AnimatonData/animationconfig/standby.xml",
                          "<data roleID=\"\" roleName=\"\"><mainSequnce><parameter par=\"1\"/></mainSequnce><actions>"
                          "<action id=\"1\" type=\"playAnimationCallFuncND\" name=\"stand\"><parameter par=\"stand\"/>"
                          "<parameter par=\"1\"/></action></actions></data>"));
    // Relative path: it resolves through the search path set above, and the file has to be written
    // by now.
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
}

void AvatarTestFixture::TearDown() {
    ResourceTestFixture::TearDown();
    testsupport::resetEngine();
    // EXPECT rather than ASSERT, so that a failed close is reported and the caches and search path
    // are still reset for the next test.
    EXPECT_TRUE(DataBase::GetInstance()->closeDataBase());
    ItemTestBase::resetCaches();
    engine::FileUtils::getInstance()->setSearchPaths({});
}

void AvatarTestFixture::servePackage(const std::string& pid, const std::string& type,
                                     const std::vector<TestPart>& parts, uint32_t colour) {
    const std::string folder = contentDir.path() + "build/" + pid;
    ASSERT_TRUE(writeItem(folder, type, parts, colour));
    ZipBuilder zip;
    // The entries lie under "<pid>/", which is why dress 21 is found in packagePath("21") once
    // unpacked.
    zip.directory(pid + "/");
    for (const char* file : {"skin.xml", "item.png", "item.plist"})
        zip.file(pid + "/" + file, readText(folder + "/" + file));
    _packages.push_back({pid, serveZip("/res/" + pid + ".zip", zip)});
}

void AvatarTestFixture::recordPackages() {
    for (const Package& p : _packages)
        ASSERT_TRUE(DataBase::GetInstance()->insertData(p.pid, p.md5, url("/res/" + p.pid + ".zip")));
}

BaseArmature* AvatarTestFixture::addAvatar(const std::string& gender) {
    BaseArmature* avatar = BaseArmature::create(gender);
    scene->addChild(avatar);
    return avatar;
}

std::string AvatarTestFixture::shown(BaseArmature* avatar, const std::string& bone) {
    // The placeholder keeps a missing armature apart from a bare bone, which gives "".
    return avatar->getArmature() ? ItemTestBase::shown(avatar->getArmature(), bone) : "<no armature>";
}
