/*
 * Fetches the dress types and merges them into the catalogue by fid, handing each type's icon
 * paths to the picture records on the way. The reply handler runs the parser, whose result tells
 * whether the reply held a list.
 */
#include "src/data/DressTypeData.h"

#include <utility>

#include "engine/base/Log.h"
#include "src/common/MKSettings.h"
#include "src/data/ReplyHandler.h"
#include "src/data/ReplyJson.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/PngDataBase.h"

void DressTypeData::updateDressTypeDataData(int uid, std::function<void()> done,
                                            MKHttpClient::FailureHandler onFailure) {
    // `onFailure` is passed on twice: to the reply handler for a reply that `load` refuses, and to
    // the request for its own failure.
    auto load = [this](std::string& body) { return loadDressTypeDataHttpStr(body); };
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestTypelist(makeReplyHandler(load, std::move(done), onFailure), uid,
                                                                onFailure);
}

bool DressTypeData::loadDressTypeDataHttpStr(std::string text) {
    rapidjson::Document document;
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return false;
    }
    const rapidjson::Value* list = replyjson::arrayMember(document, "list");
    if (!list) return false;
    const std::string prefix = MKSettings::current().downloadPrefix();
    PngDataBase* pictures = PngDataBase::GetInstance();
    for (const rapidjson::Value& element : list->GetArray()) {
        // One bad element does not cost the others, and the reply still counts as parsed.
        if (!element.IsObject()) {
            engine::log("dress type list: an element is not an object, skipped");
            continue;
        }
        DressTypeNetData type = DressTypeNetData::fromJson(element);
        // The icon's server path is its version text: a new path means a new download.
        pictures->insertData(type.fidIcon, type.icon, prefix + type.icon);
        pictures->insertData(type.fidLightIcon, type.lightIcon, prefix + type.lightIcon);
        // The move comes last because the icon calls still read `type`. A repeated fid replaces
        // the earlier record.
        _typeMap[type.fid] = std::move(type);
    }
    return true;
}
