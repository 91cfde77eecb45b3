// One frame of the chat stage (update and draw, headless, 720 by 1280): the stage with its two
// dressed avatars mid-script, and the same stage with 20 dressed avatars (ten pairs, each first
// of a pair mid-script; budget one frame at 24 frames per second). The reference is the armature update alone of the
// same avatars, so the ratio is what the scripts, the scene graph and the drawing add. The outfits come from the
// generated content through a real moreka-devserver. Goal: under 15 ms for the two-avatar stage.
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
#include "engine/node/Scene.h"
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
#include "tests/support/TestSupport.h"

namespace {

constexpr int kGirl = 9032394, kBoy = 9032401;
const char* const kHello = "AnimatonData/animationconfig/chat_hello.xml";
// The two-avatar stage's budget, and for the crowd one frame at 24 frames per second.
constexpr double kGoalMs = 15;
constexpr double kFrameMs = 1000.0 / 24;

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
    void updateArmatures() const {
        for (BaseArmature* a : avatars)
            if (engine::Armature* armature = a->getArmature()) armature->update(testsupport::kFrame);
    }
};

// Milliseconds of one armature update of the whole cast (median of a few hundred).
double referenceMs(const Cast& cast) {
    std::vector<double> samples;
    for (int i = 0; i < 301; ++i) {
        const auto start = std::chrono::steady_clock::now();
        cast.updateArmatures();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + 150, samples.end());
    return samples[150];
}

// The ratio's goal is the frame budget `budgetMs` expressed against the measured reference, so
// "met" in the summary means the frame fits its budget.
void run(const std::string& name, const Cast& cast, double budgetMs) {
    const double goal = budgetMs / std::max(referenceMs(cast), 1e-6);
    benchsupport::RatioOptions options;
    options.rounds = 20;
    options.fixedRepeats = 8;
    const benchsupport::RatioResult r = benchsupport::compare(
        name, goal, [] { testsupport::stepFrames(1); }, [&] { cast.updateArmatures(); }, options,
        [&] { cast.keepActing(); });
    char text[160];
    const double ms = r.projectSeconds * 1e3;
    std::snprintf(text, sizeof text, "frame %.2f ms, armature update alone %.3f ms, %zu avatars, budget %.1f ms %s", ms,
                  r.referenceSeconds * 1e3, cast.avatars.size(), budgetMs, ms < budgetMs ? "met" : "NOT met");
    benchsupport::note(name, text);
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("moreka-bench");
    view->setFrameSize(720, 1280);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    testsupport::setUpHeadlessEngine();

    testsupport::TempDir writable, state;
    testsupport::DevServer server(generated() + "server", state.path());
    if (!server.running()) {
        std::fprintf(stderr, "the dev server did not start: %s\n", server.error().c_str());
        return 1;
    }
    engine::FileUtils::getInstance()->setWritablePath(writable.path());
    engine::FileUtils::getInstance()->setSearchPaths({generated() + "app/"});
    MKSettings& s = MKSettings::current();
    s.apiBaseUrl = server.baseUrl();
    s.downloadBaseUrl = server.baseUrl();
    s.openid = testsupport::kDevAccount.openid;
    s.cert = testsupport::kDevAccount.cert;
    s.driverid = testsupport::kDevAccount.driverid;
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
    Cast two{{stage->getFirstArmature(), stage->getSecondArmature()}, {stage->getFirstArmature()}};
    stage->playFirstArmatureAnimation(kHello);
    testsupport::stepFrames(30);
    run("chat_stage_frame_2_avatars", two, kGoalMs);

    // Nine more pairs beside them, dressed from the same outfits, each first one acting.
    Cast twenty = two;
    for (int pair = 0; pair < 9; ++pair) {
        BaseArmature* a = BaseArmature::create("girl");
        BaseArmature* b = BaseArmature::create("boy");
        a->setPosition(40 + 75 * pair, 200 + 80 * (pair % 3));
        b->setPosition(80 + 75 * pair, 500 + 80 * (pair % 3));
        for (BaseArmature* x : {a, b}) {
            x->setScale(0.4f);
            stage->addChild(x);
            x->playStandyAnimation();
            twenty.avatars.push_back(x);
        }
        a->setDouquObject(b);
        b->setDouquObject(a);
        testsupport::stepFrames(1);
        UserDataList::GetInstance()->getUserData(kGirl)->updateArmatureSkin(a);
        UserDataList::GetInstance()->getUserData(kBoy)->updateArmatureSkin(b);
        twenty.actors.push_back(a);
    }
    if (!testsupport::waitUntil(
            [&] {
                for (size_t i = 2; i < twenty.avatars.size(); ++i)
                    if (!dressedAs(twenty.avatars[i], i % 2 == 0 ? kGirl : kBoy)) return false;
                return settled();
            },
            60)) {
        std::fprintf(stderr, "the added avatars were not dressed\n");
        return 1;
    }
    twenty.keepActing();
    testsupport::stepFrames(30);
    run("chat_stage_frame_20_avatars", twenty, kFrameMs);

    director->end();
    testsupport::stepFrames(1);
    return 0;
}
