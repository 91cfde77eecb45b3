#pragma once

#include <functional>
#include <map>
#include <string>

#include "src/common/IDSSingleton.h"
#include "src/data/DressTypeNetData.h"
#include "src/net/MKHttpClient.h"

// The catalogue of dress types by fid, from the type-list reply; each type's two icons are
// announced to the picture records. Only grows: a type missing from a later reply keeps its
// record. Engine thread only.
class DressTypeData : public IDSSingleton<DressTypeData> {
public:
    // Public so that tests can parse into a fresh catalogue of their own.
    DressTypeData() = default;
    ~DressTypeData() = default;

    // Requests the type list; its reply is parsed, then `done` (may be empty) runs. A failed
    // request never calls `done`; `onFailure` (may be empty) hears its response code once, and
    // MKHttpClient::kReplyNotParsed for a reply without a type list, which then calls no `done`
    // (without a failure handler `done` runs after any reply). The object must outlive the
    // request.
    void updateDressTypeDataData(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure = nullptr);

    // Parses a type-list reply; true when it held a "list" array (an empty one changes nothing).
    bool loadDressTypeDataHttpStr(std::string text);

    // A copy, in ascending fid.
    std::map<int, DressTypeNetData> getDressTypeMap() const { return _typeMap; }

private:
    std::map<int, DressTypeNetData> _typeMap;
};
