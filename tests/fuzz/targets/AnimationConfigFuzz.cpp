// The animation configuration reader (AnimationConfigData): a refusal stores nothing; what was
// taken is written and read back to the same shape, and its main sequence builds on a controller
// (the composites refuse what they cannot build) without leaving an object alive.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "src/animation/ActionController.h"
#include "src/animation/AnimationConfigData.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

// The shape a configuration keeps through a write and a read: ids, and per item its type and
// parameter count (texts may change only by XML's own normalisation of line ends).
std::string shapeOf(AnimationConfigData& config) {
    // The order and the repeats of the main sequence are part of the shape. The move-and-wait
    // seed, with sequence 1, 2, 1 and items of three parameters and one, gives
    // "1,2,1,|1:1:3;2:2:1;".
    std::string shape;
    for (int id : config.getActionIdList()) shape += std::to_string(id) + ",";
    shape += "|";
    for (const auto& [id, item] : config.getActionMap()) {
        // The map key and the item's own id are both written, so a copy in which the two drift
        // apart gives a different text.
        shape +=
            std::to_string(id) + ":" + std::to_string(item.id) + ":" + std::to_string(item.parameters.size()) + ";";
    }
    return shape;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    // Built with an explicit length, so zero bytes inside the input reach the reader instead of
    // ending the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    AnimationConfigData config;
    if (!config.loadConfigText(text, "fuzz input")) {
        fuzz::require(config.getActionIdList().empty() && config.getActionMap().empty(), "a refusal stores nothing");
        return fuzz::Outcome::Refused;
    }
    // Every accepted input is saved under this same name in the scratch folder, so the file only
    // ever serves the run that wrote it.
    const std::string path = fuzz::useScratchWritablePath() + "fuzz_config.xml";
    config.saveConfigData(path, config.getActionIdList(), config.getActionMap());
    // A second, empty configuration does the reading, so nothing can be left over from the first
    // when the shapes are compared.
    AnimationConfigData reread;
    fuzz::require(reread.loadConfigData(path), "a written configuration reads back");
    fuzz::require(shapeOf(reread) == shapeOf(config), "a written configuration keeps its shape");

    // The pool is emptied before the count is taken. Objects still waiting there from earlier work
    // would otherwise go away during this run and make the two counts differ.
    engine::AutoreleasePool::getInstance()->clear();
    const long live = engine::Ref::liveCount();
    ActionController* controller = ActionController::create();
    // This reference keeps the controller alive until the release below, whatever the pool does in
    // between. The two calls must stay paired, or the live count at the end will not match.
    controller->retain();
    // The controller is given the address of a local variable, so it must be gone before this
    // function returns.
    controller->setAnimationConfigData(&config);
    // The result is not looked at: the outcome tells whether the reader took the text, and a
    // sequence that cannot be built still counts as accepted.
    controller->createMainActionSequence(config.getActionIdList());
    controller->release();
    // The count is only meaningful after the controller is released and the frame is finished, so
    // both steps stay ahead of the check.
    fuzz::finishFrame();
    fuzz::require(engine::Ref::liveCount() == live, "what the sequence built is released");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() {
    // In the composites text, item 2 spawns 1 and 3 while item 3 runs 2 and 1, so the two refer to
    // each other and the main sequence enters that loop at 3. The odd-numbers text has ids such as
    // "12ab" and "a1", a value beyond 32 bits and a second main sequence block.
    const std::string texts[] = {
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
    std::vector<fuzz::Sample> out;
    size_t i = 0;
    // Names and texts are paired by position. A new text needs its name at the same index, because
    // the loop below reads one name for each text without checking the bound.
    const char* const names[] = {"empty", "move-and-wait", "composites", "say-dialog-and-callbacks", "odd-numbers"};
    for (const std::string& t : texts) out.push_back({names[i++], t});
    return out;
}

// Shapes too large to keep as files: deep element nesting, a long chain of composites, a wide
// fan-out of one item, and a byte-order mark.
std::vector<fuzz::Sample> regressions() {
    std::string deep;
    // 20000 elements are opened and none is closed, so the text is both very deep and malformed.
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    std::string chain = "<data><mainSequnce><p par=\"1\"/></mainSequnce><actions>";
    // Each item names the next one twice, so expanding every reference would double the work at
    // each level: 2 uses of item 2, 4 of item 3, 8 of item 4. The last item, 4999, points to 5000,
    // which is never defined.
    for (int id = 1; id < 5000; ++id) {
        chain += "<item id=\"" + std::to_string(id) + "\" type=\"sequenceAction\" name=\"\"><p par=\"" +
                 std::to_string(id + 1) + "\"/><p par=\"" + std::to_string(id + 1) + "\"/></item>";
    }
    chain += "</actions></data>";
    std::string wide = "<data><mainSequnce>";
    for (int i = 0; i < 3000; ++i) wide += "<p par=\"1\"/>";
    wide +=
        "</mainSequnce><actions><item id=\"1\" type=\"waitTime\" name=\"\"><p par=\"0.1\"/></item></actions></data>";
    // The zero-bytes sample is built from a count and a character, since a string made from a
    // plain literal would end at its first zero byte.
    return {
        {"nesting-20000-unclosed.refused", deep},     {"sequence-chain-of-5000.accepted", chain},
        {"main-sequence-of-3000.accepted", wide},     {"byte-order-mark.accepted", "\xef\xbb\xbf<data/>"},
        {"zero-bytes.refused", std::string(3, '\0')},
    };
}

}  // namespace

// Registration runs while the program's static objects are set up, before main, and the id given
// here also becomes the target's name as text.
MOREKA_FUZZ_TARGET(animation_config, run, seeds, regressions);
