/*
 * Translates single key presses into named host commands with string arguments, and draws the
 * strip that lists the keys. The only state is _nextConfig, which advances with each play key.
 */
#include "host/desktop/KeyCommands.h"

#include "engine/node/Label.h"
#include "engine/node/LayerColor.h"
#include "engine/node/Node.h"

namespace {

const char* const kHelpName = "simKeyHelp";
// The chat animations the play key goes through, one after the other.
const char* const kChatConfigs[] = {"chat_hello", "chat_jump", "chat_swap", "chat_spin", "chat_fall", "chat_music"};

}  // namespace

bool KeyCommands::commandFor(char key, bool shift, int myUid, Command& command) {
    switch (key) {
        case 'z': command = {"zone", {std::to_string(kOtherUid)}}; return true;
        case 's': command = {"shop", {}}; return true;
        case 'c': command = {"chat", {std::to_string(myUid), std::to_string(kOtherUid)}}; return true;
        case 'p': {
            // The remainder wraps the list: presses one to six run from chat_hello to chat_music,
            // and the seventh starts over. Shift changes only the first number argument, not the
            // sequence.
            const std::string config = std::string("AnimatonData/animationconfig/") +
                                       kChatConfigs[_nextConfig++ % (sizeof kChatConfigs / sizeof *kChatConfigs)] +
                                       ".xml";
            command = {"play", {config, shift ? "2" : "1", "0"}};
            return true;
        }
        case 'd': command = {"download", {}}; return true;
        case 'x': command = {"exit", {}}; return true;
        default: return false;
    }
}

const char* KeyCommands::helpText() { return "Z zone  S shop  C chat  P play (Shift: 2nd)  D download  X exit"; }

void KeyCommands::showHelpIn(engine::Node* scene) {
    // The child's name marks a scene that already has the strip, so repeated calls add nothing.
    if (!scene || scene->getChildByName(kHelpName)) return;
    // A thin strip along the top edge, clear of the test menu and the zone's buttons below.
    engine::LayerColor* strip = engine::LayerColor::create(engine::Color4B(0, 0, 0, 120), 720, 30);
    // 1250 plus the strip's height of 30 ends at 1280.
    strip->setPosition(0, 1250);
    engine::Label* label = engine::Label::createWithSystemFont(helpText(), "", 18);
    label->setPosition(360, 15);
    strip->addChild(label);
    scene->addChild(strip, 100000, kHelpName);
}
