#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// The window's keys for the six host commands, and the help line that names them.
class KeyCommands {
public:
    struct Command {
        std::string name;  // as HostCommands takes it
        std::vector<std::string> args;
    };

    // The command of `key` (lower-case letter) for the own user `myUid`; false for a key
    // without one. The play key goes through the chat animations one after the other.
    bool commandFor(char key, bool shift, int myUid, Command& command);
    // "Z zone  S shop  C chat  P play  D download  X exit".
    static const char* helpText();
    // Puts the help line at the top of `scene` unless it is there already.
    static void showHelpIn(engine::Node* scene);

    // The other user the zone and chat keys show.
    static constexpr int kOtherUid = 9032401;

private:
    size_t _nextConfig = 0;
};
