/*
 * Gives the user data a hook that dresses an avatar and ignores a null one.
 */
#include "src/stage/AvatarSkinApplier.h"

#include "src/avatar/BaseArmature.h"
#include "src/data/UserData.h"

void AvatarSkinApplier::install() {
    UserData::setSkinApplier([](BaseArmature* avatar, const std::map<std::string, std::string>& skins) {
        if (avatar) avatar->setSkindata(skins);
    });
}
