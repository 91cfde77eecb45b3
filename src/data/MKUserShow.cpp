/*
 * Builds the record of one owned dress, handing the nested date-time to MKNetTime.
 */
#include "src/data/MKUserShow.h"

#include "src/data/ReplyJson.h"

MKUserShow MKUserShow::fromJson(const rapidjson::Value& element) {
    using namespace replyjson;
    MKUserShow show;
    show.charm = intMember(element, "charm");
    show.fid = intMember(element, "fid");
    show.isForever = intMember(element, "isForever");
    show.isShow = intMember(element, "isShow");
    show.pid = intMember(element, "pid");
    show.uid = intMember(element, "uid");
    // The pointer refers into the reply's document, so the values are copied out here.
    if (const rapidjson::Value* etime = objectMember(element, "etime")) show.etime = MKNetTime::fromJson(*etime);
    return show;
}
