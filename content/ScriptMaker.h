#pragma once

#include <map>
#include <string>
#include <vector>

namespace content {

// One action item of an animation configuration.
struct ScriptItem {
    int id = 0;
    std::string type, name;
    std::vector<std::string> parameters;
};

struct Script {
    std::vector<int> mainSequence;
    std::vector<ScriptItem> items;
};

// The animation configurations: the standby loop and the chat animations, which together use
// every action type of the controller. The chat scripts are written for the chat stage's first
// avatar (at 260, 950 with scale 0.6; the partner at 495, 950) and end where they began.
class ScriptMaker {
public:
    // Path ("AnimatonData/animationconfig/standby.xml") -> script.
    static std::map<std::string, Script> scripts();
    static std::string toXml(const Script& script);
    // Sound files the scripts name -> length in seconds and pitch, for the sound generator.
    static std::vector<std::string> soundFiles();
};

}  // namespace content
