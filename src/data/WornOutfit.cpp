#include "src/data/WornOutfit.h"

#include "engine/base/Log.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/DressType.h"
#include "src/data/UserData.h"

std::vector<MKUserShow> WornOutfit::of(const UserData& user) {
    std::vector<MKUserShow> worn;
    for (const auto& [pid, show] : user.getUserShowMap())
        if (show.isShow == 1) worn.push_back(show);
    return worn;
}

std::vector<MKUserShow> WornOutfit::dress(const UserData& user, BaseArmature* avatar) {
    std::vector<MKUserShow> worn;
    for (const auto& [pid, show] : user.getUserShowMap()) {
        engine::log("fid %d pid %d isShow %d", show.fid, show.pid, show.isShow);
        if (show.isShow != 1) continue;
        worn.push_back(show);
        // A background is shown behind the avatar, never worn by it.
        if (avatar && show.fid != DressType::kBackgroundFid)
            avatar->setRoleSkinByType(DressType::text(show.fid), DressType::text(show.pid), nullptr);
    }
    return worn;
}
