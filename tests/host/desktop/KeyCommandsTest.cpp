/*
 * Checks the keys of the desktop window: which host command each one gives, and the help line
 * shown on a scene. Commands are compared as one line of text, the same form a tour script uses
 * after "host", so the keys can also be run through the tour parser. The play key remembers its
 * place between presses, which decides whether a test makes a new KeyCommands for each key or
 * keeps one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "host/desktop/KeyCommands.h"
#include "host/script/TourScript.h"

namespace {

// Joins the name and its words with single spaces, giving "zone 9032401" for a name with one
// argument.
std::string shown(const KeyCommands::Command& c) {
    std::string text = c.name;
    for (const std::string& a : c.args) text += " " + a;
    return text;
}

TEST(KeyCommandsTest, eachKeySendsItsHostCommand) {
    struct Case {
        char key;
        bool shift;
        const char* command;  // null: the key sends nothing
    };
    const Case cases[] = {
        {'z', false, "zone 9032401"},
        {'s', false, "shop"},
        {'c', false, "chat 77 9032401"},
        {'p', false, "play AnimatonData/animationconfig/chat_hello.xml 1 0"},
        {'d', false, "download"},
        {'x', false, "exit"},
        {'s', true, "shop"},  // Shift changes only the play key
        {'a', false, nullptr},
        {'q', false, nullptr},
        {0, false, nullptr},  // a key without a letter
        {'Z', false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + (c.shift ? " with Shift" : ""));
        // A new object for each case keeps the play key at its first animation, chat_hello,
        // wherever its row stands in the table.
        KeyCommands keys;
        // Filled beforehand so that a key that sends nothing can be seen to leave the caller's
        // command alone. The 77 passed below comes back as the first word of the chat command.
        KeyCommands::Command command{"untouched", {}};
        EXPECT_EQ(keys.commandFor(c.key, c.shift, 77, command), c.command != nullptr);
        EXPECT_EQ(shown(command), c.command ? c.command : "untouched");
    }
}

TEST(KeyCommandsTest, thePlayKeyGoesThroughTheChatAnimationsAndStartsOver) {
    // One object for all presses, since the place in the list is kept in it; the seventh press
    // must give chat_hello again.
    KeyCommands keys;
    const std::vector<std::string> want = {"chat_hello", "chat_jump",  "chat_swap", "chat_spin",
                                           "chat_fall",  "chat_music", "chat_hello"};
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        KeyCommands::Command command;
        // Every other press holds Shift, which turns the first number from 1 into 2 without
        // disturbing the order: the press at i = 1 gives "chat_jump.xml 2 0".
        const bool second = i % 2 == 1;
        ASSERT_TRUE(keys.commandFor('p', second, 1, command));
        EXPECT_EQ(shown(command),
                  "play AnimatonData/animationconfig/" + want[i] + ".xml " + (second ? "2" : "1") + " 0");
        // Each one is packaged with the build's content.
        struct stat info {};
        const std::string path = std::string(MOREKA_BINARY_DIR) + "/content/generated/app/" + command.args[0];
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    }
}

TEST(KeyCommandsTest, everyKeyCommandIsOneATourCouldSend) {
    // The keys and a tour's host steps reach the same HostCommands: a key's words must be a
    // host step the tour format accepts.
    KeyCommands keys;
    for (char key : std::string("zscpdx")) {
        SCOPED_TRACE(std::string(1, key));
        KeyCommands::Command command;
        ASSERT_TRUE(keys.commandFor(key, false, 9032394, command));
        TourScript script;
        std::string error;
        ASSERT_TRUE(script.parse("host " + shown(command) + "\n", "keys", error)) << error;
        // Must stop the test when it fails, because the next lines read the first step.
        ASSERT_EQ(script.steps().size(), 1u);
        EXPECT_EQ(script.steps()[0].what, command.name);
        // Compared word by word, so a word the tour parser split or changed would show up here
        // even if the joined line looked the same.
        EXPECT_EQ(script.steps()[0].args, command.args);
    }
}

TEST(KeyCommandsTest, theHelpLineIsPutOnASceneOnce) {
    engine::Scene* scene = engine::Scene::create();
    // Counted first, so the test holds whatever children a new scene already has.
    const size_t before = scene->getChildrenCount();
    KeyCommands::showHelpIn(scene);
    KeyCommands::showHelpIn(scene);
    ASSERT_EQ(scene->getChildrenCount(), before + 1);
    engine::Node* strip = scene->getChildByName("simKeyHelp");
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->getChildrenCount(), 1u);
    // The cast gives null for a child that is no Label, and the assertion below then ends the test
    // before the pointer is used.
    auto* label = dynamic_cast<engine::Label*>(strip->getChildren().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), KeyCommands::helpText());
    KeyCommands::showHelpIn(nullptr);  // no scene yet: nothing to do
}

}  // namespace
