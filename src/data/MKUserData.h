#pragma once

#include <rapidjson/document.h>

#include <string>

// A user's wallet and profile numbers, from the user-info reply. A plain value.
struct MKUserData {
    int maxfatigue = 0;
    int diamond = 0;  // sent as a number that may have a fraction; truncated toward zero
    int gold = 0;
    int lollipop = 0;
    int sex = 0;  // 0 a girl, any other value a boy
    int charm = 0;
    int showCharm = 0;
    std::string sexText;  // "girl" or "boy"; "" until user info has been loaded

    // From the "user" object; members missing or of another type read as 0.
    static MKUserData fromJson(const rapidjson::Value& user);
};
