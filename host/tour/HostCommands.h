#pragma once

#include <string>
#include <vector>

struct TourStep;

// The six host commands, sent to the platform interface as the host sends them: a tour's "host"
// steps and the window's keys both go through here.
class HostCommands {
public:
    // "shop", "zone UID", "chat UID1 UID2", "play CONFIG ROLE UID1 [UID2...]", "download", "exit".
    // False with `error` for a command this build cannot run.
    static bool run(const std::string& command, const std::vector<std::string>& args, std::string& error);
    static bool run(const TourStep& step, std::string& error);
};
