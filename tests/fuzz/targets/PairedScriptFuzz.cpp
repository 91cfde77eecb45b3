// Animation configurations played on two paired, dressed avatars for 300 stepped frames: the
// scripts may move, fade, turn, speak, play sounds and armature animations and make the partner
// react, and whatever they ask, every avatar's running script actions stay under the ceiling, its
// children few, the objects and texture bytes of the process bounded, and no label's picture
// larger than the renderer's largest texture side.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "src/animation/ActionController.h"
#include "src/animation/AnimationConfigData.h"
#include "src/animation/SpeechBubble.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/support/AvatarFixtures.h"

using namespace avatartest;

namespace {

// At 1/24 of a second each, 300 frames play 12.5 seconds of script time. The step is a constant
// handed to the scheduler, not a measured time.
constexpr int kFrames = 300;
constexpr float kFrame = 1.0f / 24;
// What two avatars may hold at most: their armatures, overlays and bubbles (each bubble a few
// nodes), the actions of their scripts, and the caches' pictures.
constexpr size_t kMaxChildren = SpeechBubble::kMaxShowing + 4;
// The count covers the whole process, not one stage, so the fixed 20000 leaves room for objects
// outside the scripts, on top of four ceilings' worth of actions for two avatars.
constexpr long kMaxLiveObjects = 4 * long(ActionController::kMaxScriptActions) + 20000;
constexpr size_t kMaxTextureBytes = size_t(512) << 20;

// The avatars' files (exports for "stand" and "wave", default body, bone.xml), two dress
// packages and a bubble picture, written once; answers the folder of the packages.
const std::string& content() {
    // The lambda initialises a static, so the files are written by the first call only and later
    // inputs reuse them.
    static const std::string packages = [] {
        // The last argument 0 keeps a driver already set in the environment; otherwise SDL's dummy
        // driver lets sounds play without an audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::string app = fuzz::scratchFolder() + "/app/";
        for (const char* gender : {"girl", "boy"}) {
            for (const char* animation : {"stand", "wave"}) {
                const std::string name = std::string(gender) + "_" + animation;
                const std::string base = app + "AnimatonData/exportjson/" + name + "/";
                fuzz::require(writeText(base + name + ".ExportJson", avatarExport(name, "evt_1")), "an export");
                std::vector<AtlasFrame> frames;
                // Every bone but the root gets a grey frame in the atlas, named after the bone.
                for (const TestBone& b : avatarBones())
                    if (b.name != "root") frames.push_back({"parts/" + b.name + ".png", kGrey});
                fuzz::require(writeAtlas(base, name + "0.png", name + "0.plist", frames), "an atlas");
            }
            const std::string skins = app + "AnimatonData/DefaultSkin/";
            fuzz::require(writeItem(skins + "default_body_" + std::string(gender), "body",
                                    {{"", "", "0", "0", {{"body", "body.png"}}}}, kCyan),
                          "a body");
        }
        fuzz::require(writeText(app + "AnimatonData/bone.xml", boneXml()), "bone.xml");
        fuzz::require(writeAtlas(app, "bubble.png", "bubble.plist", {{"b.png", kYellow, 40}}), "a bubble");
        const std::string downloads = fuzz::scratchFolder() + "/packages/";
        fuzz::require(writeItem(downloads + "hair", "hair", {{"", "", "0", "0", {{"hair", "h.png"}}}}, kRed), "hair");
        std::vector<TestPart> hands;
        // One item names the same armature export for three bones, so a single change of skin
        // exercises all three.
        for (const char* bone : {"z_interface_righthand", "c_interface_righthand", "b_interface_righthand"})
            hands.push_back({bone, "sword.ExportJson", "0", "0", {}});
        fuzz::require(writeItem(downloads + "hands", "interface_righthand", hands, kRed) &&
                          writeItemArmature(downloads + "hands", "sword", kYellow),
                      "a right-hand item");
        return downloads;
    }();
    // This part stands outside the static and runs for every input, because the search paths and
    // the manager's bone data are shared state that other targets also set. The paths come first,
    // since bone.xml is named relative to them.
    engine::FileUtils::getInstance()->setSearchPaths({fuzz::scratchFolder() + "/app/"});
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");
    return packages;
}

// The avatar joins the stage before anything else is done with it, so the stage owns it and the
// returned pointer holds until run removes the stage's children.
BaseArmature* dressedAvatar(const std::string& gender, const std::string& packages, engine::Node* stage) {
    BaseArmature* avatar = BaseArmature::create(gender);
    stage->addChild(avatar);
    avatar->playAnimation("stand", -1, -1, nullptr);
    avatar->changeSkinByResPath(packages + "hair");
    avatar->changeSkinByResPath(packages + "hands");
    return avatar;
}

// Every label under `node`, its picture within the largest texture.
void checkLabels(engine::Node* node) {
    // Nodes of other types pass through unmeasured, but their children are still visited, so a
    // label nested inside a bubble is found too.
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        const float most = float(engine::Renderer::kMaxTextureSide);
        fuzz::require(label->getContentSize().width <= most && label->getContentSize().height <= most,
                      "no label picture is larger than the largest texture");
    }
    for (engine::Node* child : node->getChildren()) checkLabels(child);
}

// Two counts are held to the same ceiling: the avatar's own tally of script actions and the number
// of actions running on the node. The children counted are the direct ones only.
void checkAvatar(BaseArmature* avatar) {
    fuzz::require(avatar->runningScriptActions() <= ActionController::kMaxScriptActions,
                  "an avatar's running script actions stay under the ceiling");
    fuzz::require(avatar->getNumberOfRunningActions() <= ActionController::kMaxScriptActions,
                  "an avatar's running actions stay under the ceiling");
    fuzz::require(avatar->getChildrenCount() <= kMaxChildren, "an avatar's children stay few");
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    // The avatars are given the address of this object, so it is declared before the stage and
    // outlives it. A refused text returns before any files or avatars are made.
    AnimationConfigData config;
    if (!config.loadConfigText(std::string(reinterpret_cast<const char*>(data), size), "fuzz input"))
        return fuzz::Outcome::Refused;
    fuzz::useScratchWritablePath();
    const std::string& packages = content();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    engine::RefPtr<engine::Scene> stage(engine::Scene::create());
    // The scene is entered by hand because it is not handed to the director to run; the onExit
    // after the loop is its counterpart.
    stage->onEnter();
    BaseArmature* first = dressedAvatar("girl", packages, stage.get());
    BaseArmature* second = dressedAvatar("boy", packages, stage.get());
    first->setPosition(260, 950);
    second->setPosition(495, 950);
    first->setScale(0.6f);
    second->setScale(0.6f);
    // Each avatar is the other's partner, and both links are set before either script starts, so a
    // script that calls the partner finds one from its first frame.
    first->setDouquObject(second);
    second->setDouquObject(first);
    for (BaseArmature* avatar : {first, second}) {
        // Both avatars play the same configuration, and each is given it before its main sequence
        // is built.
        avatar->setAnimationConfigData(&config);
        avatar->runScript(avatar->createMainActionSequence(config.getActionIdList()), avatar->lastBuildSize());
    }
    for (int frame = 1; frame <= kFrames; ++frame) {
        // Functions posted earlier run first, then time advances, then the autorelease pool is
        // cleared. Clearing before the checks keeps a frame's temporary objects out of the live
        // count and stops them piling up over the 300 frames.
        scheduler->runFunctionsPosted();
        scheduler->update(kFrame);
        engine::AutoreleasePool::getInstance()->clear();
        checkAvatar(first);
        checkAvatar(second);
        // The heavier checks run six times, at frames 50, 100 and so on to 300. Labels are
        // measured before the round's drawing, so a picture made at frame 50 is measured at frame
        // 100.
        if (frame % 50 == 0) {
            fuzz::require(engine::Ref::liveCount() <= kMaxLiveObjects, "the objects alive stay bounded");
            fuzz::require(engine::Texture2D::getLiveBytes() <= kMaxTextureBytes, "the texture bytes stay bounded");
            checkLabels(stage.get());
            // Drawing makes the labels' pictures.
            engine::Image target(180, 320);
            // At a quarter scale the 180 by 320 image covers 720 by 1280 units, which takes in
            // both avatars' positions.
            engine::CairoRenderer renderer(target, 0.25f, 0.25f, 1280);
            stage->visit(renderer, engine::AffineTransform::IDENTITY);
        }
    }
    // The stage is taken down before config goes out of scope, since the avatars still point at
    // it; finishFrame comes after the last reference held here is dropped.
    stage->onExit();
    stage->removeAllChildren();
    stage.reset();
    fuzz::finishFrame();
    return fuzz::Outcome::Accepted;
}

// Values go into the XML unescaped, so parameters must not contain quotes, ampersands or angle
// brackets. Their order matters, as they carry no names of their own.
std::string item(int id, const std::string& type, const std::vector<std::string>& parameters) {
    std::string xml = "<item id=\"" + std::to_string(id) + "\" type=\"" + type + "\" name=\"\">";
    for (const std::string& p : parameters) xml += "<parameter par=\"" + p + "\"/>";
    return xml + "</item>";
}

// The ids list what the main sequence runs, in order and with repeats allowed. Items may also be
// defined without being listed: in the chat seed, 7, 8 and 9 are reached only through items 4 and
// 5.
std::string configuration(const std::vector<int>& ids, const std::string& items) {
    std::string xml = "<data><mainSequnce>";
    for (int id : ids) xml += "<parameter par=\"" + std::to_string(id) + "\"/>";
    return xml + "</mainSequnce><actions>" + items + "</actions></data>";
}

std::vector<fuzz::Sample> seeds() {
    const std::string say =
        item(9, "showSayDlg", {"bubble.png", "Hello there, how are you", "", "22", "6", "20,20,120", "1", "60,160"});
    // The last two seeds never settle by themselves. In the trading one, item 1 has the partner
    // run item 2, which calls item 1 back. In the fanning one, item 3 spawns item 2 three times
    // and each asks the partner for item 3 again, so the calls grow 1, 3, 9, 27 until the ceiling
    // on script actions holds them.
    return {
        {"chat", configuration({1, 2, 3, 4, 5, 6},
                               item(1, "directToTarget", {"1"}) + item(2, "moveByTarget", {"0.5", "-120", "0"}) +
                                   item(3, "playAnimationCallFuncDelay", {"wave", "0"}) + say +
                                   item(4, "spawnAction", {"9", "7"}) +
                                   item(7, "jumpBy", {"0.5", "0", "0", "30", "2"}) + item(5, "douquCallFuncND", {"8"}) +
                                   item(8, "fadeOut", {"0.3"}) + item(6, "zOrderPriority", {"1"}))},
        {"every-move",
         configuration({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                       item(1, "moveBy", {"0.2", "10", "5"}) + item(2, "moveTo", {"0.2", "100", "900"}) +
                           item(3, "scaleBy", {"0.2", "1.5", "1.5"}) + item(4, "scaleTo", {"0.2", "0.5", "0.5"}) +
                           item(5, "rotateTo", {"0.2", "30"}) + item(6, "rotateBy", {"0.2", "-30"}) +
                           item(7, "jumpTo", {"0.3", "200", "950", "40", "1"}) + item(8, "fadeIn", {"0.2"}) +
                           item(9, "waitTime", {"1"}) + item(10, "directChange", {"2"}) +
                           item(11, "moveToTarget", {"0.3", "5", "0"}))},
        {"sounds-and-animations",
         configuration({1, 2, 3, 4, 5, 6, 7, 8, 9},
                       item(1, "playSoundEffect", {"missing.ogg", "1", "3"}) + item(2, "pauseSoundEffect", {"3"}) +
                           item(3, "resumeSoundEffect", {"3"}) + item(4, "stopSoundEffect", {"3"}) +
                           item(5, "pauseAllSoundEffect", {}) + item(6, "resumeAllSoundEffect", {}) +
                           item(7, "stopAllSoundEffect", {}) + item(8, "playAnimationCallFuncND", {"wave", "1"}) +
                           item(9, "jumpToTarget", {"0.4", "10", "0", "20", "1"}))},
        {"partners-trading-calls",
         configuration({1}, item(1, "douquCallFuncND", {"2"}) + item(2, "douquCallFuncND", {"1"}))},
        {"a-reaction-fanning-out",
         configuration({1}, item(1, "douquCallFuncND", {"3"}) + item(3, "spawnAction", {"2", "2", "2", "4"}) +
                                item(2, "douquCallFuncND", {"3"}) + item(4, "waitTime", {"2"}))},
    };
}

// Shapes too large to keep as files.
std::vector<fuzz::Sample> regressions() {
    // A single move is defined once and listed 100000 times, so the length lies in the main
    // sequence and not in the number of items.
    std::vector<int> many(100000, 1);
    // Each sample presses on one limit checked in run: the huge text and font size on the label
    // picture, the long sequence on the running actions, and the twenty bubbles spawned together
    // on the avatar's children, whose bound is kMaxShowing plus 4.
    return {
        {"bubble-of-200000-characters-and-font-1e6.accepted",
         configuration({1}, item(1, "showSayDlg",
                                 {"bubble.png", std::string(200000, 'w'), "", "1e6", "1e9", "0,0,0", "1", "0,0"}))},
        {"main-sequence-of-100000-moves.accepted", configuration(many, item(1, "moveBy", {"0.01", "1", "0"}))},
        {"twenty-bubbles-at-once.accepted",
         configuration({2}, item(1, "showSayDlg", {"bubble.png", "hi", "", "20", "5", "0,0,0", "1", "0,0"}) +
                                item(2, "spawnAction", std::vector<std::string>(20, "1")))},
    };
}

}  // namespace

MOREKA_FUZZ_TARGET(paired_script, run, seeds, regressions);
