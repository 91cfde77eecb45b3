#include "host/tour/HostCommands.h"

#include <cstdlib>

#include "engine/app/Director.h"
#include "engine/node/Scene.h"
#include "host/script/TourStep.h"
#include "src/resource/MKHttpBaseAction.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"

namespace {

int number(const std::vector<std::string>& args, size_t i) {
    return i < args.size() ? int(std::strtol(args[i].c_str(), nullptr, 10)) : 0;
}

void show(engine::Scene* scene) {
    if (scene) engine::Director::getInstance()->replaceScene(scene);
}

}  // namespace

bool HostCommands::run(const TourStep& step, std::string& error) { return run(step.what, step.args, error); }

bool HostCommands::run(const std::string& command, const std::vector<std::string>& args, std::string& error) {
    if (command == "chat") {
        show(ChatScene::createScene(number(args, 0), number(args, 1)));
        return true;
    }
    if (command == "play") {
        // Only the first of the second user ids counts, as the host's array is read.
        AnimationLayer* stage = AnimationLayer::GetInstance();
        const int role = number(args, 1), uid1 = number(args, 2), uid2 = number(args, 3);
        if (role == 1) stage->playFirstArmatureAnimation(args[0]);
        if (role == 2) stage->playSecondArmatureAnimation(args[0]);
        if (uid1 != 0) stage->updateFirstUserSkinByUid(uid1);
        if (uid2 != 0) stage->updateSecondUserSkinByUid(uid2);
        return true;
    }
    if (command == "download") {
        MKHttpBaseAction::GetInstance()->HttpForBaseAction();
        return true;
    }
    if (command == "exit") {
        show(engine::Scene::create());
        return true;
    }
    if (command == "shop" || command == "zone") {
        error = "the " + command + " command needs the dress-up zone, which this build lacks";
        return false;
    }
    error = "unknown host command " + command;
    return false;
}
