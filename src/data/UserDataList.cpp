/*
 * Maps user ids to their records and forwards update requests to them. Updates create a record on
 * demand, while plain lookups do not.
 */
#include "src/data/UserDataList.h"

#include <utility>

#include "src/common/MKSettings.h"

UserDataList::UserDataList() : _myUserId(MKSettings::current().myUserId) {}

UserData& UserDataList::recordOf(int uid) {
    // A new uid gets a null pointer here, filled at once; later calls return the same record,
    // which pending replies still point to.
    std::unique_ptr<UserData>& record = _users[uid];
    if (!record) record = std::make_unique<UserData>(uid);
    return *record;
}

void UserDataList::updateUserShows(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure) {
    recordOf(uid).updateUserShows(uid, std::move(done), std::move(onFailure));
}

void UserDataList::updateUserData(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure) {
    recordOf(uid).updateUserData(uid, std::move(done), std::move(onFailure));
}

UserData* UserDataList::getUserData(int uid) const {
    auto it = _users.find(uid);
    return it == _users.end() ? nullptr : it->second.get();
}
