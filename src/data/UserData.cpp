#include "src/data/UserData.h"

#include <utility>

#include "engine/base/Log.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/DressType.h"
#include "src/data/ReplyHandler.h"
#include "src/data/ReplyJson.h"
#include "src/net/MKHttpProtocl.h"

UserData::UserData(int userId) : _userId(userId) { initArmatureSkin(); }

void UserData::updateUserShows(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure) {
    auto load = [this](std::string& body) { return loadUserShowsHttpStr(body); };
    // onFailure is copied, not moved, because it is needed twice: for a reply that does not parse
    // and for a request that fails.
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestUserShows(makeReplyHandler(load, std::move(done), onFailure),
                                                                 uid, onFailure);
}

void UserData::updateUserData(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure) {
    auto load = [this](std::string& body) { return loadUserDataHttpStr(body); };
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestUserInfo(makeReplyHandler(load, std::move(done), onFailure), uid,
                                                                onFailure);
}

bool UserData::httpStrToJson(std::string text) {
    if (auto error = replyjson::parse(text, _document)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return false;
    }
    return true;
}

bool UserData::loadUserShowsHttpStr(std::string text) {
    if (!httpStrToJson(std::move(text))) return false;
    const rapidjson::Value* shows = replyjson::arrayMember(_document, "userShows");
    if (!shows) return false;
    initArmatureSkin();
    for (const rapidjson::Value& element : shows->GetArray()) {
        if (!element.IsObject()) {
            engine::log("user shows: an element is not an object, skipped");
            continue;
        }
        MKUserShow show = MKUserShow::fromJson(element);
        _userShows[show.pid] = show;
        engine::log("fid %d pid %d isShow %d", show.fid, show.pid, show.isShow);
        // A background is shown behind the avatar, never worn by it.
        if (show.isShow == 1 && show.fid != DressType::kBackgroundFid) _armatureSkin[show.fid] = show.pid;
    }
    return true;
}

bool UserData::loadUserDataHttpStr(std::string text) {
    // A local document, so the shows reply held in _document is not overwritten.
    rapidjson::Document document;
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return false;
    }
    const rapidjson::Value* user = replyjson::objectMember(document, "user");
    if (!user) return false;
    // Replaces the whole record: a number missing from this reply becomes 0 rather than keeping
    // its old value.
    _userData = MKUserData::fromJson(*user);
    return true;
}

bool UserData::isHadSkin(int pid) const { return _userShows.count(pid) != 0; }

bool UserData::isDressSkin(int pid) const {
    auto it = _userShows.find(pid);
    return it != _userShows.end() && it->second.isShow == 1;
}

bool UserData::isSkinIdInFid(int pid, int fid) {
    // operator[] enters an absent type with 0, as the outfit's readers expect.
    return _armatureSkin[fid] == pid;
}

void UserData::setArmatureSkin(int fid, int pid) { _armatureSkin[fid] = pid; }

void UserData::initArmatureSkin() {
    for (int fid : DressType::kOutfitFids) _armatureSkin[fid] = 0;
}

std::map<std::string, std::string> UserData::getArmatureSkinData() const {
    std::map<std::string, std::string> skins;
    // For example, type 4 wearing dress 120 becomes "4" to "120".
    for (const auto& entry : _armatureSkin) skins[std::to_string(entry.first)] = std::to_string(entry.second);
    return skins;
}

void UserData::updateArmatureSkin(BaseArmature* avatar) {
    if (avatar) avatar->setSkindata(getArmatureSkinData());
}
