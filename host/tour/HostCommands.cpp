/*
 * Carries out a host command by calling the matching entry of the platform interface, taking its
 * numbers from words that come from a tour step or a key press.
 */
#include "host/tour/HostCommands.h"

#include <cstdlib>

#include "host/script/TourStep.h"
#include "src/bridge/MKPlatformInterface.h"

namespace {

// A missing argument reads as 0 and is not a fault.
int number(const std::vector<std::string>& args, size_t i) {
    return i < args.size() ? int(std::strtol(args[i].c_str(), nullptr, 10)) : 0;
}

}  // namespace

bool HostCommands::run(const TourStep& step, std::string& error) { return run(step.what, step.args, error); }

bool HostCommands::run(const std::string& command, const std::vector<std::string>& args, std::string& error) {
    MKPlatformInterface* platform = MKPlatformInterface::GetInstance();
    if (command == "shop") {
        platform->enterShopScene();
    } else if (command == "zone") {
        platform->enterZoneScene(number(args, 0));
    } else if (command == "chat") {
        platform->enterChatScene(number(args, 0), number(args, 1));
    } else if (command == "play") {
        // Only the first of the second user ids counts, as the host's array is read.
        if (args.empty()) return (error = "play needs a configuration"), false;
        // For the words conf 1 20 30 40 the call gets conf, 1, 20 and 30; with no fourth word the
        // last number is 0.
        platform->playChatAnimatiom(args[0], number(args, 1), number(args, 2), number(args, 3));
    } else if (command == "download") {
        platform->downLoadBaseAction();
    } else if (command == "exit") {
        platform->exitScene();
    } else {
        error = "unknown host command " + command;
        return false;
    }
    // True means that the command was known and called, not how it turned out.
    return true;
}
