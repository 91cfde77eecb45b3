#pragma once

#include <vector>

#include "host/script/TourActions.h"
#include "host/script/TourStep.h"

// What one word after a step's word must be.
enum class TourArg {
    Name,      // a node name: any word but empty
    Text,      // any word, empty included
    Int,       // a decimal 32-bit number
    Id,        // a decimal number from 0 to 2^31-1
    YesNo,     // "yes" or "no"
    Kind,      // a request kind: letters only
    Picture,   // a plain file name ending in ".png"
    Path,      // a relative path without ".." parts
    Store,     // "dress" or "png"
    TapIndex,  // a decimal number from 0 to TourScript::kMaxTapIndex
};

// One step word of the tour format: how TourScript reads it and what TourRunner runs for it.
// The table (tourWords()) is the whole vocabulary; a step points at its row.
struct TourWord {
    const char* word;
    const char* what;  // the sub-word; null: none (tap, pause, picture)
    TourStep::Kind kind;
    std::vector<TourArg> args;    // the words that must follow
    int optional = 0;             // how many more may follow,
    TourArg more = TourArg::Int;  // each of this kind
    TourActions::Run run = nullptr;
};

// Every step word, in the order the format's description and error messages list them.
const std::vector<TourWord>& tourWords();
