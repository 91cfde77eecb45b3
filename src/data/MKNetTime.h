#pragma once

#include <rapidjson/document.h>

// A server date-time as the server sends it; all zero when made. A plain value.
struct MKNetTime {
    int date = 0;
    int day = 0;
    int hours = 0;
    int minutes = 0;
    int month = 0;
    int seconds = 0;
    double time = 0;
    int timezoneOffset = 0;
    int year = 0;

    // From an "etime" object; members missing or of another type read as 0.
    static MKNetTime fromJson(const rapidjson::Value& object);
};
