/*
 * Reads a tour script into a list of steps, one for each line that is not blank or only a comment.
 * parse() cuts the text into lines, splitWords() cuts a line into words, and readStep() matches
 * them against the word table and checks each argument by its kind. Each helper reports a problem
 * as plain text, and parse() puts the script's name and the line number in front. The first
 * problem ends the reading, and the script then holds no steps. Numbers are checked here but stay
 * text in the step's arguments; only durations are converted.
 */
#include "host/script/TourScript.h"

#include <cstdint>
#include <cstdlib>

#include "host/script/TourWord.h"

namespace {

using Arg = TourArg;

// The carriage return counts as a space, so scripts with Windows line ends read the same.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words; false (with `error`) for an unterminated quote or a bad escape.
// `end` is where the words end: the comment's "#" or the line's end.
bool splitWords(const std::string& line, std::vector<std::string>& words, size_t& end, std::string& error) {
    size_t i = 0;
    end = line.size();
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        // A "#" starts a comment only where a word could start: "a#b" stays one word.
        if (i < line.size() && line[i] == '#') end = i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves `closed` false, so the line is
                    // refused as an unclosed quote.
                    if (i >= line.size()) break;
                    char e = line[i++];
                    if (e == 'n') {
                        word += '\n';
                    } else if (e == '"' || e == '\\') {
                        word += e;
                    } else {
                        error = std::string("unknown escape \\") + e + " in a quoted word";
                        return false;
                    }
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "a quoted word is not closed";
                return false;
            }
            // Refuses "a"b, which could otherwise be read as one word or as two.
            if (i < line.size() && !isSpace(line[i])) {
                error = "a quoted word must be followed by a space";
                return false;
            }
        } else {
            while (i < line.size() && !isSpace(line[i])) word += line[i++];
        }
        // An empty quoted word is kept, which is how a script passes an empty text.
        words.push_back(word);
    }
    return true;
}

// Checks a number without handing it back. Eleven characters are enough for -2147483648, the
// longest 32-bit value, and keep strtoll far from overflowing.
bool readInt(const std::string& word, long long low, long long high) {
    if (word.empty() || word.size() > 11) return false;
    size_t start = word[0] == '-' ? 1 : 0;
    if (start == word.size()) return false;
    for (size_t i = start; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9') return false;
    long long v = std::strtoll(word.c_str(), nullptr, 10);
    return v >= low && v <= high;
}

// Without slashes and without a leading dot the name cannot lead into another folder.
bool isPlainName(const std::string& w) {
    if (w.empty() || w[0] == '.') return false;
    for (char c : w) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Looks at each part between slashes. The loop runs while start <= size so that a trailing slash
// counts: "a/" ends in an empty part and is refused, as is "a//b".
bool isRelativePath(const std::string& w) {
    if (w.empty() || w[0] == '/' || w.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= w.size()) {
        size_t end = w.find('/', start);
        if (end == std::string::npos) end = w.size();
        const std::string part = w.substr(start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Why `word` is not of `arg`, or "" when it is.
std::string checkArg(Arg arg, const std::string& word) {
    switch (arg) {
        case Arg::Name: return word.empty() ? "a name must not be empty" : "";
        case Arg::Text: return "";
        case Arg::Int: return readInt(word, INT32_MIN, INT32_MAX) ? "" : "'" + word + "' is not a 32-bit number";
        case Arg::Id: return readInt(word, 0, INT32_MAX) ? "" : "'" + word + "' is not an id (0 or more)";
        case Arg::YesNo: return word == "yes" || word == "no" ? "" : "'" + word + "' is neither yes nor no";
        case Arg::Kind:
            for (char c : word)
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return "'" + word + "' is not a request kind";
            return word.empty() ? "a request kind must not be empty" : "";
        case Arg::Picture:
            // The length test asks for at least one character before ".png" and keeps size() - 4
            // from wrapping around on short words.
            if (!isPlainName(word) || word.size() < 5 || word.compare(word.size() - 4, 4, ".png") != 0)
                return "'" + word + "' is not a plain file name ending in .png";
            return "";
        case Arg::Path: return isRelativePath(word) ? "" : "'" + word + "' is not a relative path without '..'";
        case Arg::Store: return word == "dress" || word == "png" ? "" : "'" + word + "' is neither dress nor png";
        case Arg::TapIndex:
            return readInt(word, 0, TourScript::kMaxTapIndex) ? "" : "tap's index '" + word + "' is not 0 to 9999";
    }
    return "";
}

// A duration word: a decimal number, optionally with "s"; false when it is not one in range.
bool readSeconds(const std::string& word, double& seconds) {
    std::string digits = word;
    if (!digits.empty() && digits.back() == 's') digits.pop_back();
    if (digits.empty() || digits.size() > 12) return false;
    int dots = 0;
    // Admitting nothing but digits and dots keeps out signs, exponents and words like "inf" that
    // strtod would accept. "2.5s" becomes 2.5, and "5ss" fails because only one "s" was removed.
    for (char c : digits) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (dots > 1 || digits == ".") return false;
    seconds = std::strtod(digits.c_str(), nullptr);
    return seconds > 0 && seconds <= TourScript::kMaxSeconds;
}

std::string secondsRange() { return "a duration above 0 and at most 600s"; }

// Reads the words of one line into `step`; "" or what is wrong.
std::string readStep(const std::vector<std::string>& words, TourStep& step) {
    // Needs at least one word; parse() skips lines that have none.
    const std::string& word = words[0];
    const TourWord* shape = nullptr;
    bool wordKnown = false;
    for (const TourWord& s : tourWords()) {
        if (word != s.word) continue;
        wordKnown = true;
        // Rows can share a word and differ in `what`. A row without a `what` matches on the word
        // alone, so it would hide later rows of the same word.
        if (!s.what || (words.size() > 1 && words[1] == s.what)) {
            shape = &s;
            break;
        }
    }
    if (!wordKnown) return "unknown step word '" + word + "'";
    if (!shape) {
        std::string known;
        // Each row listed here has a `what`: one without would have matched above.
        for (const TourWord& s : tourWords())
            if (word == s.word) known += std::string(known.empty() ? "" : ", ") + s.what;
        return word + (words.size() > 1 ? " '" + words[1] + "'" : std::string()) + " is not one of: " + known;
    }
    step.kind = shape->kind;
    // Points into the word table rather than copying the row, so the table has to outlive the
    // step.
    step.word = shape;
    size_t next = 1;
    if (shape->what) {
        step.what = shape->what;
        next = 2;
    }
    std::vector<std::string> rest(words.begin() + long(next), words.end());

    // The duration is the pause's only argument and goes into `seconds`, so the general checks
    // below are passed over.
    if (step.kind == TourStep::Kind::Pause) {
        if (rest.size() != 1 || !readSeconds(rest[0], step.seconds)) return "pause wants " + secondsRange();
        return "";
    }
    if (step.kind == TourStep::Kind::Wait) {
        step.seconds = TourScript::kDefaultWaitSeconds;
        // Takes the optional limit off the end before the words are counted: "a b within 5s"
        // leaves "a b" and sets 5 seconds. Without it the default limit stays.
        if (rest.size() >= 2 && rest[rest.size() - 2] == "within") {
            if (!readSeconds(rest.back(), step.seconds)) return "within wants " + secondsRange();
            rest.resize(rest.size() - 2);
        }
    }
    const size_t need = shape->args.size();
    // A row with two required words and one optional accepts two or three.
    if (rest.size() < need || rest.size() > need + size_t(shape->optional)) {
        std::string usage = std::string(shape->word) + (shape->what ? std::string(" ") + shape->what : "");
        return usage + " wants " + std::to_string(need) +
               (shape->optional ? " to " + std::to_string(need + size_t(shape->optional)) : std::string()) +
               " word(s) after it, found " + std::to_string(rest.size());
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        // Words beyond the required ones are all checked against the row's `more` kind.
        const Arg arg = i < need ? shape->args[i] : shape->more;
        std::string why = checkArg(arg, rest[i]);
        if (!why.empty()) return why;
    }
    // The first word becomes the step's target and later ones stay as arguments. Reading rest[0]
    // relies on the row requiring at least one word; the same holds for pictures.
    if (step.kind == TourStep::Kind::Tap) {
        step.what = rest[0];
        rest.erase(rest.begin());
    } else if (step.kind == TourStep::Kind::Picture) {
        step.what = rest[0];
        rest.clear();
    }
    step.args = rest;
    return "";
}

std::string trimmed(const std::string& line) {
    size_t end = line.find_last_not_of(" \t\r");
    size_t start = line.find_first_not_of(" \t\r");
    return start == std::string::npos ? std::string() : line.substr(start, end - start + 1);
}

}  // namespace

// Steps are gathered in a local list and moved into `_steps` only at the end, so a failure cannot
// leave half a tour.
bool TourScript::parse(const std::string& text, const std::string& name, std::string& error) {
    _steps.clear();
    std::vector<TourStep> steps;
    auto fail = [&](int line, const std::string& why) {
        error = name + ":" + std::to_string(line) + ": " + why;
        return false;
    };
    if (text.size() > kMaxBytes) return fail(0, "the script is larger than 1 MiB");
    if (text.find('\0') != std::string::npos) {
        // The line of the first zero byte is one more than the number of line breaks before it.
        int line = 1;
        for (size_t i = 0; i < text.find('\0'); ++i)
            if (text[i] == '\n') ++line;
        return fail(line, "a zero byte");
    }
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Steps over the line break, so a break at the very end of the text does not add an empty
        // line.
        start = end + 1;
        ++number;
        if (line.size() > kMaxLineBytes) return fail(number, "the line is longer than 4096 bytes");
        std::vector<std::string> words;
        std::string why;
        size_t wordsEnd = 0;
        if (!splitWords(line, words, wordsEnd, why)) return fail(number, why);
        // Blank and comment lines are counted in `number`, which keeps messages true to the file,
        // but not towards the limit of steps.
        if (words.empty()) continue;
        if (steps.size() >= kMaxSteps) return fail(number, "more than 2000 steps");
        TourStep step;
        why = readStep(words, step);
        if (!why.empty()) return fail(number, why);
        step.line = number;
        // The step as written, without its comment.
        step.text = trimmed(line.substr(0, wordsEnd));
        steps.push_back(std::move(step));
    }
    _steps = std::move(steps);
    error.clear();
    return true;
}
