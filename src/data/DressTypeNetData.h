#pragma once

#include <rapidjson/document.h>

#include <string>

// One dress type of the type-list reply. A plain value.
struct DressTypeNetData {
    std::string fdesc;
    int fid = 0;
    int findex = 0;
    std::string fname;
    std::string icon;  // the normal icon's path on the download server
    std::string iconPath;
    std::string lightIcon;     // the highlighted icon's path on the download server
    std::string fidIcon;       // picture record key of the normal icon: "fidIcon<fid>"
    std::string fidLightIcon;  // picture record key of the highlighted icon: "fidLightIcon<fid>"

    // The record of one element of "list"; members missing or of another type read as 0 / "".
    static DressTypeNetData fromJson(const rapidjson::Value& element);
};
