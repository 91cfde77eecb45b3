#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "src/common/IDSSingleton.h"

// The module's utility service: splitting texts, the language table, folder and file copies.
// (Screen capture and the price badge join this class with the zone dress-up.) Engine thread
// only.
class ToolManager : public IDSSingleton<ToolManager> {
public:
    // Creates "screen" under the writable path and loads the language table.
    ToolManager();
    ~ToolManager() = default;

    // The pieces between occurrences of `delimiter` (matched whole, left to right, each search
    // going on after the whole match), empty pieces dropped, the text after the last one the last
    // piece; an empty delimiter gives no piece.
    std::vector<std::string> split(std::string text, std::string delimiter);

    // The string member `key` of the language table; "" when the table cannot be loaded, has no
    // such member or it is not a string.
    std::string getLanguage(std::string key);
    // Loads "language/languageCN.json" through the search paths unless loaded; on failure logs
    // "GetParseError %s\n" and answers false (the next call tries again).
    bool initLanguageJson();

    // One folder, mode 0777 with the creation mask cleared for the call; true when it was made
    // or is a folder already.
    bool createDir(std::string path);
    // The bytes of `from` into `to` (created or truncated); false when either cannot be opened
    // or a write failed.
    bool copyFile(std::string from, std::string to);
    // The packaged file named like the last piece of `relativePath` copied to the writable path
    // + `relativePath`, through a temporary file, so a crash never leaves a part of it; never
    // replaces an existing copy. False, logging "copy file %s failed.", when nothing was copied.
    bool copyDataBase(const std::string& relativePath);

    static const char* const LANGUAGE_FILE;

private:
    rapidjson::Document m_languageDocument;
};
