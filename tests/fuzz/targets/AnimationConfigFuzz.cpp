#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "src/animation/ActionController.h"
#include "src/animation/AnimationConfigData.h"
#include "tests/fuzz/targets/AnimationFuzzTargets.h"

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "animation configuration fuzz: %s\n", what);
    std::abort();
}

// The shape a configuration keeps through a write and a read: ids, and per item its type and
// parameter count (texts may change only by XML's own normalisation of line ends).
std::string shapeOf(AnimationConfigData& config) {
    std::string shape;
    for (int id : config.getActionIdList()) shape += std::to_string(id) + ",";
    shape += "|";
    for (const auto& [id, item] : config.getActionMap()) {
        shape +=
            std::to_string(id) + ":" + std::to_string(item.id) + ":" + std::to_string(item.parameters.size()) + ";";
    }
    return shape;
}

}  // namespace

int fuzzAnimationConfig(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    AnimationConfigData config;
    if (!config.loadConfigText(text, "fuzz input")) {
        require(config.getActionIdList().empty() && config.getActionMap().empty(), "a refusal stores nothing");
        return 0;
    }
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "fuzz_config.xml";
    config.saveConfigData(path, config.getActionIdList(), config.getActionMap());
    AnimationConfigData reread;
    require(reread.loadConfigData(path), "a written configuration reads back");
    require(shapeOf(reread) == shapeOf(config), "a written configuration keeps its shape");

    ActionController* controller = ActionController::create();
    controller->retain();
    controller->setAnimationConfigData(&config);
    controller->createMainActionSequence(config.getActionIdList());
    controller->release();
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}

std::vector<std::string> animationConfigSeeds() {
    return {
        "<data/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data roleID=\"\" roleName=\"\"><mainSequnce><parameter "
        "par=\"1\"/><parameter par=\"2\"/><parameter par=\"1\"/></mainSequnce><actions><item id=\"1\" "
        "type=\"moveBy\" name=\"walk\"><parameter par=\"0.5\"/><parameter par=\"100\"/><parameter "
        "par=\"0\"/></item><item id=\"2\" type=\"waitTime\" name=\"\"><parameter par=\"1.5\"/></item></actions></data>",
        "<data><mainSequnce><parameter par=\"3\"/></mainSequnce><actions><item id=\"1\" type=\"jumpTo\" "
        "name=\"\"><parameter par=\"1\"/><parameter par=\"2\"/><parameter par=\"3\"/><parameter par=\"4\"/><parameter "
        "par=\"5\"/></item><item id=\"2\" type=\"spawnAction\" name=\"\"><parameter par=\"1\"/><parameter "
        "par=\"3\"/></item><item id=\"3\" type=\"sequenceAction\" name=\"\"><parameter par=\"2\"/><parameter "
        "par=\"1\"/></item></actions></data>",
        "<data><mainSequnce><parameter par=\"1\"/></mainSequnce><actions><item id=\"1\" type=\"showSayDlg\" "
        "name=\"say\"><parameter par=\"bubble.png\"/><parameter par=\"Hi &amp; &#20320;\"/><parameter "
        "par=\"\"/><parameter par=\"20\"/><parameter par=\"5\"/><parameter par=\"255,0,0\"/><parameter "
        "par=\"1.5\"/><parameter par=\"10,120\"/></item><item id=\"2\" type=\"douquCallFuncND\" "
        "name=\"\"><parameter par=\"1\"/></item><item id=\"4\" type=\"playAnimationCallFuncDelay\" "
        "name=\"\"><parameter par=\"wave\"/><parameter par=\"0\"/></item></actions><other/></data>",
        "<data><mainSequnce><parameter par=\"12ab\"/><parameter par=\" -4\"/></mainSequnce><actions><item id=\"a1\" "
        "type=\"\" name=\"\"/></actions><mainSequnce><x par=\"99999999999\"/></mainSequnce></data>",
    };
}
