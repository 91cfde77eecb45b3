// Cost of the re-dress a variant frame event makes (BaseArmature::onFrameEvent): an avatar of 16
// bones wearing its default body and underclothes (folders found through the search paths) and
// five downloaded items (absolute folders), one of them a right-hand item with three item
// armatures. The reference is the bare display swap of the same pictures on the same bones,
// with the frames already cached, so the ratio is what reading the outfit adds to it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/RatioBench.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/node/Scene.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/support/AvatarFixtures.h"
#include "tests/support/TestSupport.h"

using namespace avatartest;

namespace {

bool writeApp(const std::string& app) {
    const std::string base = app + "AnimatonData/exportjson/girl_stand/";
    if (!writeText(base + "girl_stand.ExportJson", avatarExport("girl_stand", "evt_0"))) return false;
    std::vector<AtlasFrame> frames;
    for (const TestBone& b : avatarBones())
        if (b.name != "root") frames.push_back({"parts/" + b.name + ".png", kGrey});
    if (!writeAtlas(base, "girl_stand0.png", "girl_stand0.plist", frames)) return false;
    const std::string skins = app + "AnimatonData/DefaultSkin/";
    return writeText(app + "AnimatonData/bone.xml", boneXml()) &&
           writeItem(skins + "default_body_girl", "body", {{"", "", "0", "0", {{"body", "body.png"}}}}, kCyan) &&
           writeItem(skins + "default_underclothes_girl", "underclothes",
                     {{"", "", "0", "0", {{"underclothes", "under.png"}}}}, kMagenta);
}

// Downloaded items: absolute folders under `root`.
std::vector<std::string> writePackages(const std::string& root) {
    const std::vector<std::pair<std::string, std::vector<TestPart>>> items = {
        {"hair", {{"", "", "0", "0", {{"hair", "h.png"}, {"hair_back", "hb.png"}}}}},
        {"clothes", {{"", "", "0", "0", {{"clothes", "c.png"}}}}},
        {"trousers", {{"", "", "0", "0", {{"trousers", "t.png"}}}}},
        {"shoe", {{"", "", "0", "0", {{"shoe", "s.png"}}}}},
    };
    std::vector<std::string> folders;
    int n = 0;
    for (const auto& [type, parts] : items) {
        const std::string folder = root + "pkg" + std::to_string(++n);
        if (!writeItem(folder, type, parts, kRed)) return {};
        folders.push_back(folder);
    }
    const std::string hands = root + "hands";
    std::vector<TestPart> parts;
    for (const char* bone : {"z_interface_righthand", "c_interface_righthand", "b_interface_righthand"})
        parts.push_back({bone, "sword.ExportJson", "0", "0", {}});
    if (!writeItem(hands, "interface_righthand", parts, kRed) || !writeItemArmature(hands, "sword", kYellow)) return {};
    folders.push_back(hands);
    return folders;
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Director* director = engine::Director::getInstance();
    testsupport::setUpHeadlessEngine(testsupport::kDesignWidth, testsupport::kDesignHeight);

    testsupport::TempDir app, downloads;
    if (!writeApp(app.path())) {
        std::fprintf(stderr, "cannot write the avatar's files\n");
        return 1;
    }
    const std::vector<std::string> packages = writePackages(downloads.path());
    if (packages.empty()) {
        std::fprintf(stderr, "cannot write the packages\n");
        return 1;
    }
    engine::FileUtils::getInstance()->setSearchPaths({app.path()});
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    testsupport::stepFrames(1);

    BaseArmature* avatar = BaseArmature::create("girl");
    scene->addChild(avatar);
    avatar->playAnimation("stand", -1, -1, nullptr);
    for (const std::string& folder : packages) avatar->changeSkinByResPath(folder);
    engine::Armature* armature = avatar->getArmature();
    if (!armature) {
        std::fprintf(stderr, "the avatar has no armature\n");
        return 1;
    }
    // What the outfit puts on, for the reference: bone -> the cached frame name it shows.
    std::vector<std::pair<engine::Bone*, std::string>> worn;
    for (const TestBone& b : avatarBones()) {
        engine::Bone* bone = armature->getBone(b.name);
        auto* skin = bone ? dynamic_cast<engine::Skin*>(bone->getDisplayRenderNode()) : nullptr;
        if (skin) worn.emplace_back(bone, skin->getDisplayName());
    }
    benchsupport::note("avatar_redress_on_frame_event",
                       std::to_string(worn.size()) + " bones dressed, 3 item armatures, 6 items");

    benchsupport::compare(
        "avatar_redress_on_frame_event", 50, [&] { avatar->onFrameEvent(nullptr, "evt_0", 0, 0); },
        [&] {
            for (const auto& [bone, frame] : worn) bone->addDisplay(engine::Skin::createWithSpriteFrameName(frame), 0);
        },
        {}, [] { engine::AutoreleasePool::getInstance()->clear(); });
    testsupport::stepFrames(1);
    return 0;
}
