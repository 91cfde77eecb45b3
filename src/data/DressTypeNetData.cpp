/*
 * Turns one element of a type-list reply into a plain record; members are read by type, so a
 * malformed element gives defaults, not an error.
 */
#include "src/data/DressTypeNetData.h"

#include "src/data/ReplyJson.h"

DressTypeNetData DressTypeNetData::fromJson(const rapidjson::Value& element) {
    using namespace replyjson;
    DressTypeNetData type;
    type.fdesc = stringMember(element, "fdesc");
    type.fid = intMember(element, "fid");
    type.findex = intMember(element, "findex");
    type.fname = stringMember(element, "fname");
    type.icon = stringMember(element, "icon");
    type.iconPath = stringMember(element, "iconPath");
    type.lightIcon = stringMember(element, "lightIcon");
    // Uses the fid read above: 4 gives "fidIcon4", a missing fid "fidIcon0".
    type.fidIcon = "fidIcon" + std::to_string(type.fid);
    type.fidLightIcon = "fidLightIcon" + std::to_string(type.fid);
    return type;
}
