#pragma once

#include <rapidjson/document.h>

#include "src/data/MKNetTime.h"

// One dress a user owns, from the user-shows reply. A plain value.
struct MKUserShow {
    int charm = 0;
    MKNetTime etime;  // all zero when the reply has no "etime" object
    int fid = 0;
    int isForever = 0;  // 1: never expires
    int isShow = 0;     // 1: worn
    int pid = 0;
    int uid = 0;

    // From one element of "userShows"; members missing or of another type read as 0.
    static MKUserShow fromJson(const rapidjson::Value& element);
};
