// The tour script reader (moreka-sim --script): a refusal keeps no step and names a line of the
// input; every step taken reads back the same from the text it shows, within the stated sizes.
#include <string>
#include <vector>

#include "host/script/TourScript.h"
#include "host/script/TourWord.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

// Counts newlines plus one, so an empty text has 1 line and "host shop\nhop\n" has 3: the empty
// piece after the last newline counts too. That makes the result an upper bound for any line
// number a refusal can name.
size_t lineCount(const std::string& text) {
    size_t n = 1;
    for (char c : text)
        if (c == '\n') ++n;
    return n;
}

// Parses the input once as a whole, then parses the text of each step it took again on its own.
// The script is named "f" so that the start of an error message is known.
fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TourScript script;
    std::string error;
    if (!script.parse(text, "f", error)) {
        fuzz::require(script.steps().empty(), "a refusal keeps no step");
        fuzz::require(error.rfind("f:", 0) == 0, "a refusal names the script");
        // Skips the two characters of "f:" and reads the digits that follow, stopping at the first
        // other character, so "f:2: ..." gives 2. With no number there std::stoul throws, which is
        // why the prefix is checked first.
        const size_t line = std::stoul(error.substr(2));
        fuzz::require(line <= lineCount(text), "a refusal names a line of the input");
        return fuzz::Outcome::Refused;
    }
    fuzz::require(script.steps().size() <= TourScript::kMaxSteps, "at most the stated number of steps");
    // Line numbers count from 1, so starting at 0 lets a step on the first line pass. The strict
    // comparison below also rules out two steps from one line.
    int lastLine = 0;
    for (const TourStep& step : script.steps()) {
        fuzz::require(step.line > lastLine, "steps in line order");
        lastLine = step.line;
        fuzz::require(!step.text.empty() && step.text.size() <= TourScript::kMaxLineBytes, "a step shows its line");
        fuzz::require(step.args.size() <= 8, "a step has few words");
        // The pointer is tested first, so a step without a row fails the check instead of being
        // dereferenced.
        fuzz::require(step.word && step.word->kind == step.kind && step.word->run, "a step names its word's row");
        if (step.kind == TourStep::Kind::Wait || step.kind == TourStep::Kind::Pause) {
            fuzz::require(step.seconds > 0 && step.seconds <= TourScript::kMaxSeconds, "a limit within its range");
        }
        // Without a slash the name can't lead into another folder, and without a leading dot it
        // can't be "..": "../../x.png" fails on both counts.
        if (step.kind == TourStep::Kind::Picture) {
            fuzz::require(step.what.find('/') == std::string::npos && step.what[0] != '.', "a picture stays put");
        }
        TourScript again;
        fuzz::require(again.parse(step.text, "f", error) && again.steps().size() == 1, "the shown line reads");
        const TourStep& back = again.steps()[0];
        fuzz::require(back.kind == step.kind && back.what == step.what && back.args == step.args &&
                          back.seconds == step.seconds && back.text == step.text,
                      "the shown line reads back as the same step");
    }
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() {
    return {
        {"every-step",
         "# a tour\nhost shop\nhost zone 9032401\nhost chat 9032394 9032401\n"
         "host play AnimatonData/animationconfig/chat_hello.xml 1 0 7\nhost download\nhost exit\n"
         "tap BtnBuy\ntap ImgBg 3\nwait exists A\nwait visible PageDress within 5s\nwait hidden B within 0.5\n"
         "wait text \"gold:500 \\n diamond:60\" within 2s\nwait answered buyShow\nwait done FirstArmature within 20s\n"
         "wait file screen/screen.png\npause 1s\npicture 01-zone.png\ncheck text LabMoney \"x # y\"\n"
         "check visible NodeBuy no\ncheck record dress 101 version \"1\"\ncheck worn FirstArmature 2 204\n"
         "check wallet 500 60 12\ncheck owned 204 yes\ncheck log \"say \\\"hi\\\"\"\n"},
        {"comments-and-blanks", "\n  # nothing\n\t\r\nhost exit   # leave\n"},
        {"unknown-word", "host shop\nhop\n"},
        {"open-quote", "check text A \"never closed\n"},
        {"bad-numbers", "host zone 99999999999\nwait visible A within 601s\n"},
        {"unsafe-names", "picture ../../x.png\nwait file /etc/passwd\n"},
    };
}

std::vector<fuzz::Sample> regressions() {
    std::string many;
    // The bound is inclusive, so this writes kMaxSteps + 1 valid steps, the smallest script that
    // is too long.
    for (size_t i = 0; i <= TourScript::kMaxSteps; ++i) many += "pause 1\n";
    // The zero-byte text needs its explicit length of 11, ten characters with the newline and then
    // the zero; built from the literal alone, the string would end before the zero.
    return {
        {"steps-past-the-maximum.refused", many},
        {"line-past-the-maximum.refused", "check log \"" + std::string(5000, 'a') + "\"\n"},
        {"zero-byte.refused", std::string("host shop\n\0", 11)},
        {"quoted-hash-is-no-comment.accepted", "check log \"#\"   # but this is\n"},
    };
}

}  // namespace

MOREKA_FUZZ_TARGET(tour_script, run, seeds, regressions);
