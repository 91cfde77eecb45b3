#pragma once

#include <map>
#include <string>
#include <vector>

#include "src/animation/ActionParameter.h"

// An animation configuration: the action items by id and the main sequence of ids to play.
// Created with `new` and owned by its creator; filled by loadConfigData and then only read.
class AnimationConfigData {
public:
    AnimationConfigData() = default;
    virtual ~AnimationConfigData() = default;

    // Replaces the items and the main sequence with the file's (found through the search paths).
    // False, with nothing stored, when the file is missing or empty, is not well-formed XML, has no
    // root or lacks an attribute the format needs ("par", "id", "type"); each but the missing or
    // empty file (the caller reports it) logs one line naming the file. An item without its
    // free label "name" is kept with an empty one.
    virtual bool loadConfigData(std::string path);
    // Writes a configuration holding `ids` as the main sequence and `map` as the items (ascending
    // ids) to getWritePath(path).
    virtual void saveConfigData(std::string path, std::vector<int> ids, std::map<int, ActionParameter> map);
    // Read-only views: a loaded configuration is shared by every controller playing it.
    virtual const std::vector<int>& getActionIdList() const;
    virtual const std::map<int, ActionParameter>& getActionMap() const;
    // The item of `id`, or a default item (which performs nothing) when there is none.
    const ActionParameter& itemOf(int id) const;

    // Writes an empty configuration (declaration and an empty root "data"); true when written.
    bool createConfigData(std::string path);
    // Whether the engine's file utilities find a file at `path`.
    bool isXMLFileExist(std::string path);
    std::string getWritePath(std::string path);

    // loadConfigData on text already read; `path` only names the source in the log line.
    bool loadConfigText(const std::string& text, const std::string& path);

protected:
    // Put in front of a path when a file is written; empty in this module.
    std::string writeDirectory;
    std::map<int, ActionParameter> actionMap;
    // Item ids in playing order; ids may repeat.
    std::vector<int> actionIdList;
};
