/*
 * Copies a server date-time into a plain record as sent, without converting it or checking ranges.
 */
#include "src/data/MKNetTime.h"

#include "src/data/ReplyJson.h"

MKNetTime MKNetTime::fromJson(const rapidjson::Value& object) {
    using namespace replyjson;
    MKNetTime t;
    t.date = intMember(object, "date");
    t.day = intMember(object, "day");
    t.hours = intMember(object, "hours");
    t.minutes = intMember(object, "minutes");
    t.month = intMember(object, "month");
    t.seconds = intMember(object, "seconds");
    // Read as a double, since intMember would give 0 for a value beyond 32 bits.
    t.time = numberMember(object, "time");
    t.timezoneOffset = intMember(object, "timezoneOffset");
    t.year = intMember(object, "year");
    return t;
}
