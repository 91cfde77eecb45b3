/*
 * Starts the module inside the engine and wires its services together. Launch settings are applied
 * first, because the writable path they may carry is read back later for the search paths. The
 * callbacks are connected next, before any scene exists that could use them. Then the view is
 * prepared, the first scene is built and run, and the bone data is loaded; a null scene ends the
 * launch before those last steps.
 */
#include "src/bridge/MKApplication.h"

#include <memory>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/Scene.h"
#include "engine/platform/PlatformLog.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/bridge/CallBackHelper.h"
#include "src/bridge/MKPlatformInterface.h"
#include "src/bridge/MainScene.h"
#include "src/common/MKSettings.h"
#include "src/resource/MKHttpBaseAction.h"
#include "src/zone/ZoneExits.h"

const char* const MKApplication::kViewTitle = "MoReka 1.0";
const char* const MKApplication::kBoneData = "AnimatonData/bone.xml";

std::unique_ptr<engine::Application> MKApplication::create() { return std::make_unique<MKApplication>(); }

void MKApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

void MKApplication::applySettings() {
    MKSettings& settings = MKSettings::current();
    // applyArguments gives back the arguments it did not take; only what redact returns for them
    // goes into the log.
    for (const std::string& unused : settings.applyArguments(getLaunchArguments()))
        engine::log("MKApplication: launch argument %s is not a setting; ignored", settings.redact(unused).c_str());
    // An empty setting leaves the engine's own writable path in force.
    if (!settings.writablePath.empty()) engine::FileUtils::getInstance()->setWritablePath(settings.writablePath);
}

void MKApplication::connectCallbacks() {
    // Each lambda fetches its singleton when called instead of holding a pointer, so it cannot
    // keep an instance that ResetForTests has freed.
    MKHttpBaseAction::GetInstance()->setNotifier(
        [](int result) { CallBackHelper::GetInstance()->BaseActionCallback(result); });
    // The zone leads back to the idle scene and reports leaving the stage to the host interface.
    ZoneExits* exits = ZoneExits::GetInstance();
    exits->idleScene = [] { return MainScene::createScene(); };
    exits->shopSceneLeft = [] { MKPlatformInterface::GetInstance()->popShopSceneCallback(); };
}

bool MKApplication::applicationDidFinishLaunching() {
    applySettings();
    connectCallbacks();

    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view that already exists keeps its frame size and zoom. Only one made here gets 720 by
    // 1280, which at zoom 0.7 comes to 504 by 896.
    if (!view) {
        view = engine::GLView::create(kViewTitle);
        director->setOpenGLView(view);
        view->setFrameSize(kDesignWidth, kDesignHeight);
        view->setFrameZoomFactor(kFrameZoom);
    }
    const engine::Size frame = view->getFrameSize();
    engine::platformLog(engine::LOG_INFO, "NATIVE", "glview.w = %d; glview.h = %d ", int(frame.width),
                        int(frame.height));
    // EXACT_FIT scales each axis on its own: a 1080 by 2400 frame gives factors of 1.5 and 1.875,
    // so the picture fills the frame but is stretched.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::EXACT_FIT);

    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    engine::log("papapa %s", writable.c_str());
    files->addSearchPath(writable);

    engine::Scene* scene = createFirstScene();
    if (!scene) {
        engine::log("MKApplication: the main scene could not be built");
        return false;
    }
    director->runWithScene(scene);
    MKPlatformInterface::GetInstance()->startEngineCallback();
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData(kBoneData);
    return true;
}

engine::Scene* MKApplication::createFirstScene() { return MainScene::createScene(); }

void MKApplication::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void MKApplication::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }
