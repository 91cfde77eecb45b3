#pragma once

#include <vector>

#include "src/data/MKUserShow.h"

class BaseArmature;
class UserData;

// A user's saved outfit as the scenes that show an avatar read it: the shows marked worn, and
// the avatar dressed in them. Engine thread only (the avatar is a node).
class WornOutfit {
public:
    // The worn shows of `user` in ascending pid, backgrounds included.
    static std::vector<MKUserShow> of(const UserData& user);
    // Logs every show of `user` ("fid %d pid %d isShow %d"), puts every worn dress but a
    // background on `avatar` (may be null: logged only), and answers the worn shows as of() does,
    // for what the caller does with them (a background picture, a shop box).
    static std::vector<MKUserShow> dress(const UserData& user, BaseArmature* avatar);
};
