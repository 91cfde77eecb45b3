#pragma once

#include <string>
#include <vector>

#include "engine/node/Scene.h"
#include "tests/support/AvatarFixtures.h"
#include "tests/support/ResourceTestFixture.h"

class BaseArmature;

// A running scene, an application folder on the search path with the test avatar's exports
// for "girl" and "boy" ("stand", and "wave" that raises the frame event "evt_1"), the default
// body and underclothes, bone.xml and the standby configuration; dress packages served by a
// real moreka-devserver and recorded in the resource records. Fresh caches for each test.
class AvatarTestFixture : public ResourceTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves the package of dress `pid` (an item folder "pid/" with skin.xml and atlas) at
    // "/res/<pid>.zip" and records it; call before startServer().
    void servePackage(const std::string& pid, const std::string& type, const std::vector<avatartest::TestPart>& parts,
                      uint32_t colour);
    // Records the packages served so far (after startServer(), which gives their URLs).
    void recordPackages();
    // Where a package unpacks.
    std::string packagePath(const std::string& pid) const { return writable() + "/AnimatonData/skindata/" + pid; }
    // An avatar in the running scene (the scene holds it).
    BaseArmature* addAvatar(const std::string& gender = "girl");
    // The frame name a bone of the avatar's armature shows; "" when none.
    static std::string shown(BaseArmature* avatar, const std::string& bone);

    testsupport::TempDir app;
    engine::Scene* scene = nullptr;

private:
    struct Package {
        std::string pid, md5;
    };
    std::vector<Package> _packages;
};
