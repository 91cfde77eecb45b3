/*
 * Builds the idle scene: a scene node holding one layer, whose init puts the seed database in
 * place before the test menu is shown. A failed init gives null, which start-up reports as
 * failure.
 */
#include "src/bridge/MainScene.h"

#include "engine/base/FileUtils.h"
#include "engine/node/Scene.h"
#include "src/tools/ToolManager.h"
#include "src/zone/MainAnimationController.h"

const char* const MainScene::kSeedName = "SkinDataBase.db";
const char* const MainScene::kSeedCopy = "database/SkinDataBase.db";

engine::Scene* MainScene::createScene() {
    MainScene* layer = create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

MainScene* MainScene::create() {
    auto* layer = new MainScene();
    return engine::created(layer, layer->init());
}

bool MainScene::init() {
    if (!engine::Layer::init()) return false;
    copySeedDataBase();
    MainAnimationController::GetInstance()->showIn(this);
    return true;
}

void MainScene::copySeedDataBase() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->fullPathForFilename(kSeedName).empty()) return;
    const std::string writable = files->getWritablePath();
    // An existing copy is kept, so records written in earlier runs are not overwritten by the
    // seed.
    if (files->isFileExist(writable + kSeedCopy)) return;
    ToolManager* tools = ToolManager::GetInstance();
    // The folder has to exist before the copy can write into it.
    tools->createDir(writable + "database");
    // A failed copy is logged by the copy; the records then start from an empty database.
    tools->copyDataBase(kSeedCopy);
}
