#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/armature/Armature.h"
#include "engine/base/RefPtr.h"
#include "tests/support/TestSupport.h"

// An application folder on the search path holding the test avatar's export ("girl_stand")
// and bone.xml, fresh caches and a fresh item skin data manager that has read the bone data.
// Members are public: the table cases of the tests reach them through a reference.
class ItemTestBase : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    static void resetCaches();
    // A new armature of the test avatar, retained until the test ends.
    engine::Armature* makeAvatarArmature();
    // The name of the picture `bone` shows: the frame name of its skin, "" when it shows none.
    static std::string shown(engine::Armature* armature, const std::string& bone);
    // Item folders relative to the application folder.
    std::string itemFolder(const std::string& name) const { return app.path() + name; }

    testsupport::TempDir app;
    testsupport::LogCapture log;

private:
    std::vector<engine::RefPtr<engine::Armature>> _armatures;
};
