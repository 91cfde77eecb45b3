#pragma once

#include <string>
#include <vector>

#include "host/script/TourStep.h"

// A tour script: one step a line, read by a person and run by moreka-sim --script. Words are
// separated by spaces; a word in double quotes may hold spaces and the escapes \" \\ \n; a word
// starting with "#" outside quotes begins a comment; blank lines are skipped.
//
//   host shop | host zone UID | host chat UID1 UID2 | host download | host exit
//   host play CONFIG ROLE UID1 [UID2...]     the six host commands
//   tap NODE [INDEX]                         taps the INDEX-th visible node named NODE (from 0)
//   wait CONDITION [within SECONDS]          steps frames until it holds (default limit 10s)
//        exists NODE | visible NODE | hidden NODE | text "TEXT" | answered KIND | done NODE
//        | file PATH
//   pause SECONDS                            lets engine time pass
//   picture NAME.png                         saves the current frame in the output folder
//   check text NODE "TEXT" | check visible NODE yes|no | check worn NODE FID PID
//   check wallet GOLD DIAMOND LOLLIPOP | check owned PID yes|no | check log "TEXT"
//   check record dress|png KEY COLUMN "VALUE"
//
// SECONDS is a decimal number, optionally followed by "s", above 0 and at most kMaxSeconds.
// The words and what must follow each are the rows of tourWords() (TourWord.h); a step read
// points at its row, which names what runs it.
class TourScript {
public:
    // What a script may ask for at most.
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxSteps = 2000;
    static constexpr double kMaxSeconds = 600;
    static constexpr double kDefaultWaitSeconds = 10;
    static constexpr int kMaxTapIndex = 9999;

    // Reads `text`; on the first fault answers false with `error` as "NAME:LINE: what is wrong"
    // (`name` is the script's file name) and keeps no step.
    bool parse(const std::string& text, const std::string& name, std::string& error);

    const std::vector<TourStep>& steps() const { return _steps; }

private:
    std::vector<TourStep> _steps;
};
