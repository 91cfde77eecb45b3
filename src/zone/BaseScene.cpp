/*
 * Passes initialisation, entering and leaving straight on to the engine layer.
 */
#include "src/zone/BaseScene.h"

bool BaseScene::init() { return engine::Layer::init(); }

void BaseScene::onEnter() { engine::Layer::onEnter(); }

void BaseScene::onExit() { engine::Layer::onExit(); }
