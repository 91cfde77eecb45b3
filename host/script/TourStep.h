#pragma once

#include <string>
#include <vector>

struct TourWord;

// One step of a tour script, as read from its line.
struct TourStep {
    enum class Kind { Host, Tap, Wait, Pause, Picture, Check };

    Kind kind = Kind::Host;
    // The row of the word table the step was read by (what runs it); null for a step not read.
    const TourWord* word = nullptr;
    // Host: the command ("shop", "zone", "chat", "play", "download", "exit"); Wait: the condition
    // ("exists", "visible", "hidden", "text", "answered", "done", "file"); Check: the subject
    // ("text", "visible", "record", "worn", "wallet", "owned", "log"); Tap: the node name;
    // Picture: the file name; Pause: empty.
    std::string what;
    // The words after `what`, quotes taken off (numbers already checked by the parser).
    std::vector<std::string> args;
    // Wait: the engine-time limit; Pause: the engine time to let pass. Seconds.
    double seconds = 0;
    // Line number in the script (from 1), and the line itself without comment and outer spaces.
    int line = 0;
    std::string text;
};
