#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TestSupport.h"

// Captured lines written out whole, with the log they went to, so a test compares the exact
// line: the engine log's lines as their bare text, the platform log's as "I/NATIVE: text"
// (priority letter, tag, colon and blank, text).
inline std::string shownLine(const engine::LogLine& line) {
    if (line.tag.empty() && line.priority == engine::LOG_DEBUG) return line.text;
    static const char kLetters[] = "??VDIWE";
    char letter =
        line.priority >= engine::LOG_VERBOSE && line.priority <= engine::LOG_ERROR ? kLetters[line.priority] : '?';
    return std::string(1, letter) + "/" + line.tag + ": " + line.text;
}

inline std::vector<std::string> shownLines(const testsupport::LogCapture& log) {
    std::vector<std::string> shown;
    for (const engine::LogLine& line : log.lines()) shown.push_back(shownLine(line));
    return shown;
}

// How many captured lines are exactly `shown`.
inline size_t countShown(const testsupport::LogCapture& log, const std::string& shown) {
    std::vector<std::string> lines = shownLines(log);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), shown));
}
