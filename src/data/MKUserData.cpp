/*
 * Reads a user's numbers from a reply and derives the matching text for the sex.
 */
#include "src/data/MKUserData.h"

#include "src/data/ReplyJson.h"

MKUserData MKUserData::fromJson(const rapidjson::Value& user) {
    using namespace replyjson;
    MKUserData data;
    data.maxfatigue = intMember(user, "maxfatigue");
    data.diamond = intMember(user, "diamond");
    data.gold = intMember(user, "gold");
    data.lollipop = intMember(user, "lollipop");
    data.sex = intMember(user, "sex");
    data.charm = intMember(user, "charm");
    data.showCharm = intMember(user, "showCharm");
    // A reply without "sex" gives 0 above and therefore "girl", not "".
    data.sexText = data.sex == 0 ? "girl" : "boy";
    return data;
}
