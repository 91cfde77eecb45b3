/*
 * Builds the table that ties the words of a step to the arguments that must follow and to the
 * TourActions member that carries the step out. A row reads: word, sub-word, step kind, required
 * arguments, how many more may follow, their kind, and the action. The actions take their
 * arguments by position, so a row's argument list and its action have to change together.
 */
#include "host/script/TourWord.h"

const std::vector<TourWord>& tourWords() {
    using K = TourStep::Kind;
    using A = TourArg;
    using T = TourActions;
    // Built on the first call and never changed, so the row addresses kept in TourStep::word stay
    // valid. Where the optional count is 0, the A::Int after it describes nothing. The play row
    // needs 3 words and allows 8 more, so up to 11 may follow "play".
    static const std::vector<TourWord> kWords = {
        {"host", "shop", K::Host, {}, 0, A::Int, &T::host},
        {"host", "zone", K::Host, {A::Int}, 0, A::Int, &T::host},
        {"host", "chat", K::Host, {A::Int, A::Int}, 0, A::Int, &T::host},
        // The second avatar's users after the first.
        {"host", "play", K::Host, {A::Path, A::Int, A::Int}, 8, A::Int, &T::host},
        {"host", "download", K::Host, {}, 0, A::Int, &T::host},
        {"host", "exit", K::Host, {}, 0, A::Int, &T::host},
        {"tap", nullptr, K::Tap, {A::Name}, 1, A::TapIndex, &T::tap},
        {"wait", "exists", K::Wait, {A::Name}, 0, A::Int, &T::waitExists},
        {"wait", "visible", K::Wait, {A::Name}, 0, A::Int, &T::waitVisible},
        {"wait", "hidden", K::Wait, {A::Name}, 0, A::Int, &T::waitHidden},
        {"wait", "text", K::Wait, {A::Text}, 0, A::Int, &T::waitText},
        {"wait", "answered", K::Wait, {A::Kind}, 0, A::Int, &T::waitAnswered},
        {"wait", "done", K::Wait, {A::Name}, 0, A::Int, &T::waitDone},
        {"wait", "file", K::Wait, {A::Path}, 0, A::Int, &T::waitFile},
        {"pause", nullptr, K::Pause, {}, 0, A::Int, &T::pause},
        {"picture", nullptr, K::Picture, {A::Picture}, 0, A::Int, &T::picture},
        {"check", "text", K::Check, {A::Name, A::Text}, 0, A::Int, &T::checkText},
        {"check", "visible", K::Check, {A::Name, A::YesNo}, 0, A::Int, &T::checkVisible},
        {"check", "record", K::Check, {A::Store, A::Name, A::Name, A::Text}, 0, A::Int, &T::checkRecord},
        {"check", "worn", K::Check, {A::Name, A::Id, A::Id}, 0, A::Int, &T::checkWorn},
        {"check", "wallet", K::Check, {A::Int, A::Int, A::Int}, 0, A::Int, &T::checkWallet},
        {"check", "owned", K::Check, {A::Id, A::YesNo}, 0, A::Int, &T::checkOwned},
        {"check", "log", K::Check, {A::Text}, 0, A::Int, &T::checkLog},
    };
    return kWords;
}
