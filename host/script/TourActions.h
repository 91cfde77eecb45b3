#pragma once

#include <string>

struct TourStep;

// What runs a tour's steps (TourRunner): one function per step word, each named by its row of
// the word table (TourWord.h), so the reader and the runner share one list of words. An action
// or a check answers its outcome; a wait condition answers whether it holds now (ok) and, when
// not, what is there instead (found). The step is one the reader took, of the function's word.
class TourActions {
public:
    struct Outcome {
        bool ok = true;
        std::string expected, found;  // what the failure line shows
        std::string note;             // shown after "ok" (the frame saved, the count found)
    };
    using Run = Outcome (TourActions::*)(const TourStep& step);

    virtual ~TourActions() = default;

    virtual Outcome host(const TourStep& step) = 0;
    virtual Outcome tap(const TourStep& step) = 0;
    virtual Outcome pause(const TourStep& step) = 0;
    virtual Outcome picture(const TourStep& step) = 0;

    virtual Outcome waitExists(const TourStep& step) = 0;
    virtual Outcome waitVisible(const TourStep& step) = 0;
    virtual Outcome waitHidden(const TourStep& step) = 0;
    virtual Outcome waitText(const TourStep& step) = 0;
    virtual Outcome waitAnswered(const TourStep& step) = 0;
    virtual Outcome waitDone(const TourStep& step) = 0;
    virtual Outcome waitFile(const TourStep& step) = 0;

    virtual Outcome checkText(const TourStep& step) = 0;
    virtual Outcome checkVisible(const TourStep& step) = 0;
    virtual Outcome checkRecord(const TourStep& step) = 0;
    virtual Outcome checkWorn(const TourStep& step) = 0;
    virtual Outcome checkWallet(const TourStep& step) = 0;
    virtual Outcome checkOwned(const TourStep& step) = 0;
    virtual Outcome checkLog(const TourStep& step) = 0;
};
