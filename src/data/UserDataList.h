#pragma once

#include <functional>
#include <map>
#include <memory>

#include "src/common/IDSSingleton.h"
#include "src/data/UserData.h"

// The per-user cache and the module's own user id (MKSettings::myUserId until setMyUserId
// changes it). Records are made on the first update request of their user and live for the
// process. Engine thread only.
class UserDataList : public IDSSingleton<UserDataList> {
public:
    UserDataList();
    ~UserDataList() = default;

    // Find or create the record of `uid`, then its update of the same name (UserData: when
    // `done` and `onFailure` are called).
    void updateUserShows(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure = nullptr);
    void updateUserData(int uid, std::function<void()> done, MKHttpClient::FailureHandler onFailure = nullptr);

    // Null when no update was ever requested for `uid`; valid for the life of the list.
    UserData* getUserData(int uid) const;
    UserData* getMyUserData() const { return getUserData(_myUserId); }
    void setMyUserId(int uid) { _myUserId = uid; }
    int getMyUserId() const { return _myUserId; }

private:
    UserData& recordOf(int uid);

    std::map<int, std::unique_ptr<UserData>> _users;
    int _myUserId = 0;
};
