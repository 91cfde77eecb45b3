/*
 * Brings the engine up on the desktop: it makes sure the Director has a view, fixes the design
 * size and frame interval, extends the search paths, runs a first scene and then loads the bone
 * data. A view that is already set keeps its own frame size and zoom. The background and
 * foreground callbacks just stop and restart the Director's animation.
 */
#include "host/desktop/SimApplication.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/platform/PlatformLog.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/stage/MainAnimationController.h"
#include "src/tools/ToolManager.h"

namespace {

engine::Scene* idleScene() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The seed record database, copied once; a copy already there is never overwritten.
    const std::string seed = "database/SkinDataBase.db";
    // The source is looked up by its bare name but the copy by its full writable path, so finding
    // the packaged file does not count as having the copy.
    if (files->isFileExist("SkinDataBase.db") && !files->isFileExist(files->getWritablePath() + seed)) {
        files->createDirectory(files->getWritablePath() + "database");
        ToolManager::GetInstance()->copyDataBase(seed);
    }
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    MainAnimationController::GetInstance()->showIn(layer);
    return scene;
}

}  // namespace

bool SimApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // Only a missing view gets the 720 by 1280 frame at zoom 0.7.
    if (!view) {
        view = engine::GLView::create("MoReka 1.0");
        director->setOpenGLView(view);
        view->setFrameSize(720, 1280);
        view->setFrameZoomFactor(0.7f);
    }
    const engine::Size frame = view->getFrameSize();
    engine::platformLog(engine::LOG_INFO, "NATIVE", "glview.w = %d; glview.h = %d ", int(frame.width),
                        int(frame.height));
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::EXACT_FIT);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 24);
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    engine::log("papapa %s", writable.c_str());
    // Added before the first scene and the bone data are loaded, so that their lookups cover the
    // writable folder too.
    engine::FileUtils::getInstance()->addSearchPath(writable);
    director->runWithScene(idleScene());
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");
    return true;
}

void SimApplication::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void SimApplication::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }
