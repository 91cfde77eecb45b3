#pragma once

#include <string>

// Text encoding for what the module shows.
class SupportTool {
public:
    // The text unchanged: the module's texts are UTF-8 already.
    static std::string AStrToUTF8(const std::string& text);
};
