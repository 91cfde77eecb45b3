#pragma once

#include <string>
#include <vector>

namespace content {

// The checker's findings: one line per problem, "<where>: <what>".
struct CheckReport {
    std::vector<std::string> lines;
    void add(const std::string& where, const std::string& what) { lines.push_back(where + ": " + what); }
};

}  // namespace content
