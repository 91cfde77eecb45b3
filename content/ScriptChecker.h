#pragma once

#include <functional>
#include <string>

#include "content/CheckReport.h"

namespace content {

// Checks an animation configuration: every item's type is in the controller's vocabulary with
// the right number of parameters, every id the main sequence or an item names exists, no
// sequence, spawn or partner item reaches itself again, and the animations, sounds and
// pictures it names exist.
class ScriptChecker {
public:
    struct Names {
        std::function<bool(const std::string& animation)> animation;  // an export for every gender
        std::function<bool(const std::string& file)> file;            // a packaged file
    };
    static void check(const std::string& xml, const std::string& where, const Names& names, CheckReport& report);
};

}  // namespace content
