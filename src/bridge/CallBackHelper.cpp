/*
 * Writes the base-action result to the engine log; the other hooks are empty.
 */
#include "src/bridge/CallBackHelper.h"

#include "engine/base/Log.h"

void CallBackHelper::popShopSceneCallback() {}

void CallBackHelper::GuideCallBack() {}

void CallBackHelper::BaseActionCallback(int result) { engine::log("BaseActionCallback %d", result); }
