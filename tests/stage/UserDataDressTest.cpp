// UserData::updateArmatureSkin dresses a real avatar by itself: no chat stage is ever made here
// (the dress-up zone dresses its avatar this way after a buy or a save).
#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/node/Scene.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserDataList.h"
#include "tests/support/StageTestFixture.h"

namespace {

class UserDataDressTest : public StageTestFixture {
protected:
    // The avatar of `uid`'s gender, standing in the scene with its armature built.
    BaseArmature* avatarOf(const std::string& gender) {
        BaseArmature* avatar = BaseArmature::create(gender);
        scene->addChild(avatar);
        avatar->playStandyAnimation();
        testsupport::stepFrames(1);
        EXPECT_NE(avatar->getArmature(), nullptr);
        return avatar;
    }

    static std::string shown(BaseArmature* avatar, const std::string& bone) {
        engine::Bone* b = avatar->getArmature() ? avatar->getArmature()->getBone(bone) : nullptr;
        // The display at index 0 is what the bone wears.
        auto* skin = b ? dynamic_cast<engine::Skin*>(b->getDisplay(0)) : nullptr;
        return skin ? skin->getDisplayName() : "<nothing>";
    }

    UserData* showsOf(int uid) {
        bool done = false;
        UserDataList::GetInstance()->updateUserShows(uid, [&] { done = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 30.0));
        return UserDataList::GetInstance()->getUserData(uid);
    }
};

}  // namespace

TEST_F(UserDataDressTest, UsersShowsDressARealAvatarWithoutAChatStage) {
    UserData* data = showsOf(kGirl);
    ASSERT_NE(data, nullptr);
    BaseArmature* avatar = avatarOf("girl");
    data->updateArmatureSkin(avatar);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dressedAs(avatar, kGirl); }, 30.0));
    EXPECT_EQ(avatar->getSkinData(), data->getArmatureSkinData());
    testsupport::stepFrames(1);
    // The hair bone shows the hair dress's own picture, not the default one.
    EXPECT_NE(shown(avatar, "hair_front").find("d103_hair_front.png"), std::string::npos)
        << shown(avatar, "hair_front");
    EXPECT_EQ(requestsTo("/comm/res/103.zip"), 1u);
    EXPECT_EQ(requestsTo("/comm/res/401.zip"), 0u) << "a dress owned but not worn stays off";
}

TEST_F(UserDataDressTest, NullAvatarIsIgnored) {
    UserData* data = showsOf(kBoy);
    ASSERT_NE(data, nullptr);
    data->updateArmatureSkin(nullptr);
    testsupport::stepFrames(2);
    EXPECT_EQ(requestsTo("/comm/res/105.zip"), 0u);
}
