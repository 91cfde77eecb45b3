#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>

#include "src/data/MKUserData.h"
#include "src/data/MKUserShow.h"
#include "src/net/MKHttpClient.h"

class BaseArmature;

// One user: the dresses the user owns, the outfit derived from them (dress type to the dress
// worn for it, 0 none) and the wallet. Filled by the user-shows and user-info replies; the maps
// change only on a successful user-shows parse or through setArmatureSkin/initArmatureSkin.
// Engine thread only.
class UserData {
public:
    explicit UserData(int userId = 0);

    // Request the user's shows / info; the reply is parsed, then `done` (may be empty) runs. A
    // failed request never calls `done`; `onFailure` (may be empty) hears its response code
    // once, and MKHttpClient::kReplyNotParsed for a reply that does not parse, which then calls
    // no `done` and changes nothing (without a failure handler `done` runs after any reply). The
    // record must outlive the request (UserDataList's records live for the process).
    void updateUserShows(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure = nullptr);
    void updateUserData(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure = nullptr);

    // A user-shows reply; true when it held a "userShows" array (the maps are unchanged else).
    bool loadUserShowsHttpStr(std::string text);
    // A user-info reply; true when it held a "user" object (the numbers are unchanged else).
    bool loadUserDataHttpStr(std::string text);
    // Parses into the record's scratch document; false, logging the parser's message, when
    // the text is not JSON.
    bool httpStrToJson(std::string text);

    MKUserData getUserData() const { return _userData; }
    std::map<int, MKUserShow> getUserShowMap() const { return _userShows; }
    // "girl", "boy", or "" before user info arrived.
    std::string getSex() const { return _userData.sexText; }
    int getUserId() const { return _userId; }
    void setUserId(int userId) { _userId = userId; }

    bool isHadSkin(int pid) const;
    // Owned and worn.
    bool isDressSkin(int pid) const;
    // Whether `pid` is the dress worn for `fid`; an absent `fid` is first entered with 0.
    bool isSkinIdInFid(int pid, int fid);
    void setArmatureSkin(int fid, int pid);
    // The entries of the types 4, 5, 6, 7, 8, 9, 2, 3 and 1 become 0; others stay.
    void initArmatureSkin();
    // The dressed-skin map as the avatar takes it: decimal fid to decimal pid, 0 included.
    std::map<std::string, std::string> getArmatureSkinData() const;
    std::map<int, int> getArmatureSkinMap() const { return _armatureSkin; }
    // Dresses `avatar` (null: nothing) with getArmatureSkinData() through its setSkindata.
    void updateArmatureSkin(BaseArmature* avatar);

private:
    int _userId = 0;
    std::map<int, int> _armatureSkin;
    std::map<int, MKUserShow> _userShows;
    rapidjson::Document _document;
    MKUserData _userData;
};
