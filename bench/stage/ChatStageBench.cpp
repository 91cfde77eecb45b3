// One frame of the chat stage (update and draw, headless, 720 by 1280) with 2, 6, 20 and 50
// dressed avatars: the chat's two at full size mid-script, the others in pairs at 0.4, each first
// of a pair mid-script. The outfits come from the generated content through a real
// moreka-devserver. The references replay the quads one frame draws with plain cairo: (a) from
// the same mipmap levels with the same weights (two levels mixed in a group: the picture the
// renderer makes, drawn the straightforward way), (b) from level 0 alone (the fastest picture
// cairo makes of those quads). Rows: the whole frame against (b), goal 1.2x; the draw alone
// against (a), goal 1x (no slower than plain cairo drawing the same picture).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/RatioBench.h"
#include "engine/action/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/armature/Armature.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Scene.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/EglContext.h"
#include "engine/render/GlesDevice.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/common/MKSettings.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "tests/support/DevServer.h"
#include "tests/support/QuadReplay.h"
#include "tests/support/ServerSettings.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kGirl = 9032394, kBoy = 9032401;
const char* const kHello = "AnimatonData/animationconfig/chat_hello.xml";
constexpr int kWidth = 720, kHeight = 1280;
const engine::Color4B kClear(0, 0, 0, 255);

std::string generated() { return std::string(MOREKA_BINARY_DIR) + "/content/generated/"; }

// Whether `avatar` wears every dress of `uid`'s saved outfit.
bool dressedAs(BaseArmature* avatar, int uid) {
    UserData* data = UserDataList::GetInstance()->getUserData(uid);
    if (!avatar || !data || data->getUserShowMap().empty()) return false;
    for (const auto& [fid, pid] : data->getArmatureSkinMap()) {
        if (pid == 0) continue;
        auto worn = avatar->getSkinPaths().find(std::to_string(fid));
        if (worn == avatar->getSkinPaths().end() || worn->second.find("/" + std::to_string(pid)) == std::string::npos)
            return false;
    }
    return true;
}

bool settled() { return DataManager::activeWorkers() == 0; }

// The avatars of the stage and a script that never runs out: each first of a pair starts the
// chat script again once it has ended.
struct Cast {
    std::vector<BaseArmature*> avatars;
    std::vector<BaseArmature*> actors;

    void keepActing() const {
        engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
        for (BaseArmature* a : actors)
            if (actions->getNumberOfRunningActionsInTarget(a) == 0) {
                a->setCombinationAnimation(kHello);
                a->playCombinationAnimation(1, nullptr);
            }
    }
};

// The quads of one frame of the running scene, drawn as the frame draws them.
std::vector<engine::DrawnQuad> recordFrame(engine::Image& frame, size_t* groupMixed) {
    std::vector<engine::DrawnQuad> quads;
    engine::CairoRenderer renderer(frame, 1, 1, kHeight);
    renderer.setRecording(&quads);
    renderer.clear(kClear);
    engine::Director::getInstance()->getRunningScene()->visit(renderer, engine::AffineTransform::IDENTITY);
    *groupMixed = renderer.stats().groupMixedQuads;
    return quads;
}

void drawFrame(engine::Image& frame) {
    engine::CairoRenderer renderer(frame, 1, 1, kHeight);
    renderer.clear(kClear);
    engine::Director::getInstance()->getRunningScene()->visit(renderer, engine::AffineTransform::IDENTITY);
    benchsupport::keep(frame.data());
}

// The same frame through GLES 2 and read back into the frame's pixels, against cairo drawing it,
// same rounds. Informative only: GL here is Mesa's software rasteriser on the CPU, not a device.
void compareGles(const std::string& name, engine::Image& frame, const Cast& cast, engine::GlesDevice& device) {
    auto drawGles = [&] {
        engine::GlesRenderer renderer(device, frame, 1, 1, kHeight);
        renderer.clear(kClear);
        engine::Director::getInstance()->getRunningScene()->visit(renderer, engine::AffineTransform::IDENTITY);
    };
    drawGles();  // warm: every texture of the frame uploaded
    device.counters() = engine::GlesCounters();
    drawGles();
    const engine::GlesCounters one = device.counters();
    benchsupport::RatioOptions options;
    options.rounds = 20;
    options.fixedRepeats = 6;
    const benchsupport::RatioResult gles = benchsupport::compare(
        name + "_gles_draw_vs_cairo_draw_informative", 1e9, drawGles, [&] { drawFrame(frame); }, options,
        [&] { cast.keepActing(); });
    char text[240];
    std::snprintf(text, sizeof text,
                  "GLES (Mesa, read back) draw %.2f ms, cairo draw %.2f ms; a warm frame: %zu GL calls, %zu draw "
                  "calls, %zu texture uploads",
                  gles.projectSeconds * 1e3, gles.referenceSeconds * 1e3, one.glCalls, one.drawCalls,
                  one.textureUploads);
    benchsupport::note(name + "_gles", text);
}

void run(const Cast& cast, engine::GlesDevice* device) {
    const std::string name = "chat_stage_" + std::to_string(cast.avatars.size()) + "_avatars";
    engine::Image frame(kWidth, kHeight), replay(kWidth, kHeight);
    size_t groupMixed = 0;
    const std::vector<engine::DrawnQuad> quads = recordFrame(frame, &groupMixed);
    // The recorded quads name their textures; the frames stepped in between may end the nodes
    // that drew them (a bubble that shrank away), so the replays hold them.
    std::vector<engine::RefPtr<engine::Texture2D>> held;
    for (const engine::DrawnQuad& q : quads) held.emplace_back(const_cast<engine::Texture2D*>(q.quad.texture));
    size_t mixed = 0, copied = 0;
    for (const engine::DrawnQuad& q : quads) {
        mixed += q.levelCount == 2 ? 1 : 0;
        copied += q.copied ? 1 : 0;
    }
    auto replayA = [&] {
        testsupport::replayQuads(replay, kClear, quads, testsupport::ReplayLevels::SameLevels);
        benchsupport::keep(replay.data());
    };
    auto replayB = [&] {
        testsupport::replayQuads(replay, kClear, quads, testsupport::ReplayLevels::LevelZero);
        benchsupport::keep(replay.data());
    };
    benchsupport::RatioOptions options;
    options.rounds = 20;
    options.fixedRepeats = 6;
    const benchsupport::RatioResult whole = benchsupport::compare(
        name + "_frame_vs_level0_replay", 1.2, [] { testsupport::stepFrames(1); }, replayB, options,
        [&] { cast.keepActing(); });
    const benchsupport::RatioResult draw = benchsupport::compare(
        name + "_draw_vs_same_levels_replay", 1.0, [&] { drawFrame(frame); }, replayA, options,
        [&] { cast.keepActing(); });
    char text[320];
    std::snprintf(text, sizeof text,
                  "frame %.2f ms, draw %.2f ms, replay (a) same levels %.2f ms, replay (b) level 0 %.2f ms; "
                  "%zu quads, %zu of two levels (%zu of them through a group), %zu copied",
                  whole.projectSeconds * 1e3, draw.projectSeconds * 1e3, draw.referenceSeconds * 1e3,
                  whole.referenceSeconds * 1e3, quads.size(), mixed, groupMixed, copied);
    benchsupport::note(name, text);
    if (device) compareGles(name, frame, cast, *device);
}

// Adds pairs of avatars at 0.4, dressed from the chat's outfits, each first one acting, until
// the cast has `size` avatars; false when they were not dressed in time.
bool growCast(Cast& cast, size_t size) {
    AnimationLayer* stage = AnimationLayer::GetInstance();
    const size_t first = cast.avatars.size();
    while (cast.avatars.size() + 2 <= size) {
        const int pair = int(cast.avatars.size() - 2) / 2, column = pair % 9, row = pair / 9;
        BaseArmature* a = BaseArmature::create("girl");
        BaseArmature* b = BaseArmature::create("boy");
        a->setPosition(40 + 75 * column, 150 + 60 * (column % 3) + 360 * row);
        b->setPosition(80 + 75 * column, 330 + 60 * (column % 3) + 360 * row);
        for (BaseArmature* x : {a, b}) {
            x->setScale(0.4f);
            stage->addChild(x);
            x->playStandyAnimation();
            cast.avatars.push_back(x);
        }
        a->setDouquObject(b);
        b->setDouquObject(a);
        testsupport::stepFrames(1);
        UserDataList::GetInstance()->getUserData(kGirl)->updateArmatureSkin(a);
        UserDataList::GetInstance()->getUserData(kBoy)->updateArmatureSkin(b);
        cast.actors.push_back(a);
    }
    if (!testsupport::waitUntil(
            [&] {
                for (size_t i = first; i < cast.avatars.size(); ++i)
                    if (!dressedAs(cast.avatars[i], i % 2 == 0 ? kGirl : kBoy)) return false;
                return settled();
            },
            60))
        return false;
    cast.keepActing();
    testsupport::stepFrames(30);
    return true;
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Director* director = engine::Director::getInstance();
    testsupport::setUpHeadlessEngine(testsupport::kDesignWidth, testsupport::kDesignHeight);

    testsupport::TempDir writable, state;
    testsupport::DevServer server(generated() + "server", state.path());
    if (!server.running()) {
        std::fprintf(stderr, "the dev server did not start: %s\n", server.error().c_str());
        return 1;
    }
    engine::FileUtils::getInstance()->setWritablePath(writable.path());
    engine::FileUtils::getInstance()->setSearchPaths({generated() + "app/"});
    testsupport::useReferenceServer(server.baseUrl());
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");

    bool listed = false;
    ZoneData::GetInstance()->updateAllDressData([&] { listed = true; });
    if (!testsupport::waitUntil([&] { return listed; }, 30)) return 1;
    DataBase::GetInstance()->commitPendingWrites();

    director->runWithScene(ChatScene::createScene(kGirl, kBoy));
    testsupport::stepFrames(1);
    AnimationLayer* stage = AnimationLayer::GetInstance();
    if (!testsupport::waitUntil(
            [&] {
                return dressedAs(stage->getFirstArmature(), kGirl) && dressedAs(stage->getSecondArmature(), kBoy) &&
                       settled();
            },
            60)) {
        std::fprintf(stderr, "the chat's avatars were not dressed\n");
        return 1;
    }
    Cast cast{{stage->getFirstArmature(), stage->getSecondArmature()}, {stage->getFirstArmature()}};
    stage->playFirstArmatureAnimation(kHello);
    testsupport::stepFrames(30);
    std::string why;
    std::unique_ptr<engine::EglContext> context = engine::EglContext::createHeadless(&why);
    std::unique_ptr<engine::GlesDevice> device = context ? engine::GlesDevice::create(&why) : nullptr;
    if (!device) benchsupport::note("chat_stage_gles", "no headless GLES 2 context: " + why);
    for (const size_t size : {2, 6, 20, 50}) {
        if (!growCast(cast, size)) {
            std::fprintf(stderr, "the added avatars were not dressed\n");
            return 1;
        }
        run(cast, device.get());
    }
    device.reset();

    director->end();
    testsupport::stepFrames(1);
    return 0;
}
