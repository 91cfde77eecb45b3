/*
 * Hands the text back as it came, with no conversion.
 */
#include "src/tools/SupportTool.h"

std::string SupportTool::AStrToUTF8(const std::string& text) { return text; }
