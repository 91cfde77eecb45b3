#pragma once

// Connects the user data to the avatar: UserData::updateArmatureSkin dresses an avatar with the
// user's outfit through the avatar's setSkindata. The data layer cannot see the avatar class, so
// the layer that holds avatars installs the hook; the chat stage does so when it is first used,
// and the start-up of the module calls it before any scene that dresses an avatar.
class AvatarSkinApplier {
public:
    // Installs the hook (again: it is the same one each time).
    static void install();
};
