#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "src/avatar/BoneTag.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/avatar/AvatarFixtures.h"
#include "tests/avatar/FileOpenWatch.h"
#include "tests/avatar/ItemTestBase.h"
#include "tests/support/LogLines.h"

using namespace avatartest;
using MKItemData::MKItemDataManager;

namespace {

MKItemDataManager* manager() { return MKItemDataManager::GetInstance(); }

// Loads and puts on the item folder; answers what changeDisplayFromFile answered.
int wear(const std::string& folder, engine::Armature* armature) {
    manager()->addItemSkinDataFromFile(folder);
    return manager()->changeDisplayFromFile(folder, armature);
}

// Item armatures hung on the armature (children tagged with a bone tag).
std::set<std::string> hungOn(engine::Armature* armature) {
    std::set<std::string> bones;
    for (const auto& [name, value] : manager()->getInterfaceBoneVariants())
        if (MKItemDataManager::findInterfaceArmature(armature, name)) bones.insert(name);
    return bones;
}

const TestPart kRightHand{"z_interface_righthand", "sword.ExportJson", "3", "4", {}};

class MKItemDataManagerTest : public ItemTestBase {};

}  // namespace

TEST_F(MKItemDataManagerTest, FixedTablesHaveExactlyTheirRows) {
    const std::map<std::string, std::string> fids = {{"1", "hair"},
                                                     {"2", "clothes"},
                                                     {"3", "trousers"},
                                                     {"4", "dress"},
                                                     {"5", "socks"},
                                                     {"6", "shoe"},
                                                     {"7", "interface_righthand"},
                                                     {"8", "interface_chest"}};
    EXPECT_EQ(manager()->getFidTypeNames(), fids);
    const auto& variants = manager()->getInterfaceBoneVariants();
    EXPECT_EQ(variants.size(), 15u);
    std::set<int> tags;
    for (const char* family :
         {"interface_back", "interface_chest", "interface_righthand", "interface_lefthand", "body_1"}) {
        const std::string f = family;
        EXPECT_EQ(variants.at("z_" + f), 1) << f;
        EXPECT_EQ(variants.at("c_" + f), -1) << f;
        EXPECT_EQ(variants.at("b_" + f), 0) << f;
        for (const char* prefix : {"z_", "c_", "b_"}) tags.insert(boneTag(prefix + f));
    }
    // Every interface bone has a tag of its own, none of them the engine's "no tag" or small.
    EXPECT_EQ(tags.size(), 15u);
    EXPECT_GE(*tags.begin(), 1 << 30);
    EXPECT_EQ(boneTag("z_interface_back"), boneTag(std::string("z_interface_back")));
}

// The rules of loading, putting on and taking off, one case each.
TEST_F(MKItemDataManagerTest, ItemRules) {
    struct Case {
        const char* name;
        std::function<void(ItemTestBase&, engine::Armature*)> run;
    };
    const Case cases[] = {
        {"empty path",
         [](ItemTestBase& t, engine::Armature* a) {
             manager()->addItemSkinDataFromFile("");
             EXPECT_EQ(countShown(t.log, "Moreka log addDataFromItemID 30 : cann't find Item res"), 1u);
             EXPECT_EQ(manager()->getItemSkinDataFromFile(""), nullptr);
             EXPECT_EQ(manager()->changeDisplayFromFile("", a), 0);
             EXPECT_EQ(countShown(t.log, "id does not exist or armature is null"), 1u);
         }},
        {"loaded once",
         [](ItemTestBase& t, engine::Armature*) {
             const std::string folder = t.itemFolder("once");
             ASSERT_TRUE(writeItem(folder, "hair", {{"", "", "0", "0", {{"hair", "a.png"}}}}, kRed));
             manager()->addItemSkinDataFromFile(folder);
             ASSERT_TRUE(writeText(folder + "/skin.xml", skinXml("shoe", "8", "item.png", "item.plist", {})));
             manager()->addItemSkinDataFromFile(folder);
             ASSERT_NE(manager()->getItemSkinDataFromFile(folder), nullptr);
             EXPECT_EQ(manager()->getItemSkinDataFromFile(folder)->type, "hair");
             EXPECT_EQ(manager()->getItemSkinDataFromFile(folder)->partsBoneSkins.size(), 1u);
         }},
        {"no parts",
         [](ItemTestBase& t, engine::Armature* a) {
             ASSERT_TRUE(
                 writeItem(t.itemFolder("shirt"), "clothes", {{"", "", "0", "0", {{"clothes", "c.png"}}}}, kRed));
             ASSERT_EQ(wear(t.itemFolder("shirt"), a), 1);
             EXPECT_EQ(shown(a, "clothes"), t.itemFolder("shirt") + "/c.png");
             ASSERT_TRUE(writeItem(t.itemFolder("bare"), "clothes", {}, kRed));
             EXPECT_EQ(wear(t.itemFolder("bare"), a), 1);
             EXPECT_TRUE(manager()->getItemSkinDataFromFile(t.itemFolder("bare"))->partsBoneSkins.empty());
             EXPECT_EQ(shown(a, "clothes"), "");
             EXPECT_EQ(shown(a, "body"), "parts/body.png");
         }},
        {"duplicate bone name",
         [](ItemTestBase& t, engine::Armature* a) {
             const std::string folder = t.itemFolder("twice");
             ASSERT_TRUE(writeItem(folder, "hair",
                                   {{"", "", "0", "0", {{"hair", "first.png"}, {"hair", "second.png"}}}}, kRed));
             ASSERT_EQ(wear(folder, a), 1);
             EXPECT_EQ(manager()->getItemSkinDataFromFile(folder)->partsBoneSkins[0].boneDisplays.at("hair"),
                       "first.png");
             EXPECT_EQ(shown(a, "hair"), folder + "/first.png");
         }},
        {"hair over hair",
         [](ItemTestBase& t, engine::Armature* a) {
             ASSERT_TRUE(writeItem(t.itemFolder("long"), "hair",
                                   {{"", "", "0", "0", {{"hair", "front.png"}, {"hair_back", "back.png"}}}}, kRed));
             ASSERT_TRUE(
                 writeItem(t.itemFolder("short"), "hair", {{"", "", "0", "0", {{"hair", "front.png"}}}}, kBlue));
             wear(t.itemFolder("long"), a);
             EXPECT_EQ(shown(a, "hair_back"), t.itemFolder("long") + "/back.png");
             wear(t.itemFolder("short"), a);
             EXPECT_EQ(shown(a, "hair"), t.itemFolder("short") + "/front.png");
             EXPECT_EQ(shown(a, "hair_back"), "");
             // "shoe" lists a bone the avatar lacks: its type clears with one line per such bone.
             manager()->removeSkinByType("shoe", a);
             EXPECT_EQ(countShown(t.log, "item pBone cant find"), 1u);
         }},
        {"fid 9 and 7",
         [](ItemTestBase& t, engine::Armature* a) {
             const std::string folder = t.itemFolder("sword");
             ASSERT_TRUE(writeItem(folder, "interface_righthand", {kRightHand}, kRed));
             ASSERT_TRUE(writeItemArmature(folder, "sword", kYellow));
             wear(folder, a);
             ASSERT_EQ(hungOn(a), std::set<std::string>{"z_interface_righthand"});
             engine::Armature* sword = MKItemDataManager::findInterfaceArmature(a, "z_interface_righthand");
             EXPECT_EQ(sword->getName(), "sword");
             EXPECT_EQ(sword->getPosition(), engine::Vec2(3, 4));
             EXPECT_EQ(sword->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
             EXPECT_EQ(sword->getLocalZOrder(), a->getBone("z_interface_righthand")->getLocalZOrder());
             EXPECT_EQ(sword->getTag(), boneTag("z_interface_righthand"));
             EXPECT_EQ(sword->getAnimation()->getCurrentMovementID(), "stand");
             engine::Bone* root = sword->getBone("rootbone");
             EXPECT_EQ(root->getParentBone(), a->getBone("z_interface_righthand"));
             manager()->removeSkinByFid("9", a);
             manager()->removeInterFaceArmatureFid("9", a);
             EXPECT_EQ(hungOn(a).size(), 1u);
             manager()->removeInterFaceArmatureFid("7", a);
             EXPECT_TRUE(hungOn(a).empty());
             EXPECT_EQ(a->getChildrenCount(), 0u);
             EXPECT_TRUE(a->getBone("z_interface_righthand")->getChildrenBone().empty());
         }},
        {"non-interface item with exports",
         [](ItemTestBase& t, engine::Armature* a) {
             const std::string folder = t.itemFolder("hairsword");
             ASSERT_TRUE(
                 writeItem(folder, "hair", {{"hair", "sword.ExportJson", "0", "0", {{"hair", "h.png"}}}}, kRed));
             ASSERT_TRUE(writeItemArmature(folder, "sword", kYellow));
             manager()->addItemSkinDataFromFile(folder);
             EXPECT_EQ(manager()->_addInterFaceArmatureFromFile(folder, a), 0);
             EXPECT_EQ(manager()->changeDisplayFromFile(folder, a), 1);
             EXPECT_EQ(a->getChildrenCount(), 0u);
             EXPECT_EQ(shown(a, "hair"), folder + "/h.png");
         }},
        {"missing anchoring bone",
         [](ItemTestBase& t, engine::Armature* a) {
             const std::string folder = t.itemFolder("twohands");
             TestPart lost = kRightHand;
             lost.rootbone = "no_such_bone";
             TestPart kept = kRightHand;
             kept.rootbone = "c_interface_righthand";
             ASSERT_TRUE(writeItem(folder, "interface_righthand", {lost, kept}, kRed));
             ASSERT_TRUE(writeItemArmature(folder, "sword", kYellow));
             manager()->addItemSkinDataFromFile(folder);
             EXPECT_EQ(manager()->_addInterFaceArmatureFromFile(folder, a), 1);
             EXPECT_EQ(hungOn(a), std::set<std::string>{"c_interface_righthand"});
         }},
        {"missing atlas still clears bones and attaches item armatures",
         [](ItemTestBase& t, engine::Armature* a) {
             ASSERT_TRUE(writeItem(t.itemFolder("old"), "interface_righthand",
                                   {{"", "", "0", "0", {{"b_interface_righthand", "o.png"}}}}, kRed));
             wear(t.itemFolder("old"), a);
             ASSERT_EQ(shown(a, "b_interface_righthand"), t.itemFolder("old") + "/o.png");
             const std::string folder = t.itemFolder("noatlas");
             TestPart part = kRightHand;
             part.displays = {{"b_interface_righthand", "n.png"}};
             ASSERT_TRUE(writeItem(folder, "interface_righthand", {part}, kRed));
             ASSERT_TRUE(writeItemArmature(folder, "sword", kYellow));
             ASSERT_EQ(std::remove((folder + "/item.png").c_str()), 0);
             t.log.clear();
             EXPECT_EQ(wear(folder, a), 1);
             EXPECT_EQ(countShown(t.log, folder + "/item.plist"), 1u);
             EXPECT_EQ(shown(a, "b_interface_righthand"), "");
             EXPECT_EQ(hungOn(a), std::set<std::string>{"z_interface_righthand"});
         }},
        {"duplicate type in bone.xml",
         [](ItemTestBase& t, engine::Armature*) {
             ASSERT_TRUE(
                 writeText(t.app.path() + "twice.xml",
                           "<b><t type=\"hair\"><x name=\"hair\"/></t><t type=\"hair\"><x name=\"hair_back\"/></t>"
                           "<t type=\"shoe\"/></b>"));
             manager()->loadModelBoneData("twice.xml");
             const std::map<std::string, std::vector<std::string>> expected = {{"hair", {"hair"}}, {"shoe", {}}};
             EXPECT_EQ(manager()->getTypeBones(), expected);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh manager and armature.
        resetCaches();
        manager()->loadModelBoneData("AnimatonData/bone.xml");
        log.clear();
        engine::Armature* armature = makeAvatarArmature();
        ASSERT_NE(armature, nullptr);
        c.run(*this, armature);
    }
}

TEST_F(MKItemDataManagerTest, MalformedOrIncompleteFilesAreRefusedWholeWithOneLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not xml", "<skin bigPng=\"a\"", "not well-formed"},
        {"root lacks type", "<skin bigPng=\"i.png\" plist=\"i.plist\" id=\"1\"/>", "lacks the attribute \"type\""},
        {"part lacks postiony",
         "<skin bigPng=\"i.png\" plist=\"i.plist\" id=\"1\" type=\"hair\"><p rootbone=\"\" exportjson=\"\" "
         "postionx=\"0\"/></skin>",
         "lacks the attribute \"postiony\""},
        {"display lacks pngName",
         "<skin bigPng=\"i.png\" plist=\"i.plist\" id=\"1\" type=\"hair\"><p rootbone=\"\" exportjson=\"\" "
         "postionx=\"0\" postiony=\"0\"><d boneName=\"hair\"/></p></skin>",
         "lacks the attribute \"pngName\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = itemFolder(std::string("bad_") + std::to_string(&c - cases));
        ASSERT_TRUE(writeText(folder + "/skin.xml", c.text));
        log.clear();
        manager()->addItemSkinDataFromFile(folder);
        EXPECT_EQ(manager()->getItemSkinDataFromFile(folder), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.texts()[0].find(folder + "/skin.xml"), std::string::npos) << log.texts()[0];
        EXPECT_NE(log.texts()[0].find(c.reason), std::string::npos) << log.texts()[0];
    }
    // An absolute folder without skin.xml keeps the missing file's own line.
    log.clear();
    manager()->addItemSkinDataFromFile(itemFolder("absent"));
    EXPECT_EQ(shownLines(log), std::vector<std::string>{"Moreka log addDataFromItemID 30 : cann't find Item res"});

    // A bone.xml missing a name is refused whole, as is a missing one; each names its file.
    ASSERT_TRUE(writeText(app.path() + "broken.xml", "<b><t type=\"hair\"><x name=\"hair\"/><x/></t></b>"));
    log.clear();
    manager()->loadModelBoneData("broken.xml");
    EXPECT_TRUE(manager()->getTypeBones().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.texts()[0].find("broken.xml"), std::string::npos);
    log.clear();
    manager()->loadModelBoneData("gone.xml");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.texts()[0].find("gone.xml"), std::string::npos);
}

TEST_F(MKItemDataManagerTest, SameFrameNameInTwoPackagesShowsEachPackagesOwnPicture) {
    ASSERT_TRUE(writeItem(itemFolder("101"), "hair", {{"", "", "0", "0", {{"hair", "hair.png"}}}}, kRed));
    ASSERT_TRUE(writeItem(itemFolder("102"), "hair", {{"", "", "0", "0", {{"hair", "hair.png"}}}}, kBlue));
    engine::Armature* first = makeAvatarArmature();
    engine::Armature* second = makeAvatarArmature();
    wear(itemFolder("101"), first);
    wear(itemFolder("102"), second);

    auto pictureOf = [](engine::Armature* a) {
        auto* skin = dynamic_cast<engine::Skin*>(a->getBone("hair")->getDisplayRenderNode());
        return skin ? skin->getTexture() : nullptr;
    };
    ASSERT_NE(pictureOf(first), nullptr);
    ASSERT_NE(pictureOf(second), nullptr);
    EXPECT_EQ(pictureOf(first)->getImage().pixel(5, 5), kRed);
    EXPECT_EQ(pictureOf(second)->getImage().pixel(5, 5), kBlue);
    // Atlases are mipmapped and sampled trilinearly, clamped at the edges.
    const engine::Texture2D::TexParams& p = pictureOf(first)->getTexParameters();
    EXPECT_TRUE(pictureOf(first)->hasMipmaps());
    EXPECT_EQ(p.minFilter, 9987u);
    EXPECT_EQ(p.magFilter, 9729u);
    EXPECT_EQ(p.wrapS, 33071u);
    EXPECT_EQ(p.wrapT, 33071u);
    // A bare name never stands in for an item's picture.
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("hair.png"), nullptr);
}

TEST_F(MKItemDataManagerTest, ForgettingAnItemReadsItsNewFilesAtTheNextLoad) {
    const std::string folder = itemFolder("201");
    ASSERT_TRUE(writeItem(folder, "hair", {{"", "", "0", "0", {{"hair", "hair.png"}}}}, kRed));
    engine::Armature* a = makeAvatarArmature();
    wear(folder, a);
    // The package comes again with another picture under the same names.
    ASSERT_TRUE(writeItem(folder, "hair", {{"", "", "0", "0", {{"hair", "hair.png"}}}}, kGreen));
    wear(folder, a);
    auto colour = [&] {
        auto* skin = dynamic_cast<engine::Skin*>(a->getBone("hair")->getDisplayRenderNode());
        return skin ? skin->getTexture()->getImage().pixel(5, 5) : 0u;
    };
    EXPECT_EQ(colour(), kRed);  // read once: the old files stay until forgotten
    manager()->forgetItem(folder);
    EXPECT_EQ(manager()->getItemSkinDataFromFile(folder), nullptr);
    wear(folder, a);
    EXPECT_EQ(colour(), kGreen);
}

TEST_F(MKItemDataManagerTest, DetachingLeavesOtherChildrenWithTheSameTag) {
    const std::string folder = itemFolder("sword");
    ASSERT_TRUE(writeItem(folder, "interface_righthand", {kRightHand}, kRed));
    ASSERT_TRUE(writeItemArmature(folder, "sword", kYellow));
    engine::Armature* a = makeAvatarArmature();
    // Something else that happens to carry the bone's tag, added first.
    engine::Node* stranger = engine::Node::create();
    a->addChild(stranger, 0, boneTag("z_interface_righthand"));
    wear(folder, a);
    ASSERT_EQ(a->getChildrenCount(), 2u);
    manager()->removeInterFaceArmatureFid("7", a);
    ASSERT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(a->getChildren()[0], stranger);

    // An export without "rootbone" is not attached.
    const std::string loose = itemFolder("loose");
    TestPart part = kRightHand;
    part.exportjson = "club.ExportJson";
    ASSERT_TRUE(writeItem(loose, "interface_righthand", {part}, kRed));
    ASSERT_TRUE(writeItemArmature(loose, "club", kYellow, false));
    wear(loose, a);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

// A skin.xml that names files outside its package (absolute, or up through "..") is refused
// whole with one line, and nothing outside is opened: the outside files here are traps, real
// pictures, frame lists and exports that would be read if the names were followed.
TEST_F(MKItemDataManagerTest, FileNamesOutsideThePackageRefuseTheItem) {
    const std::string package = itemFolder("pkg/inner");
    ASSERT_TRUE(writeAtlas(app.path() + "pkg", "x.png", "b.plist", {{"hair.png", kRed}}));
    ASSERT_TRUE(writeItemArmature(app.path() + "pkg", "sword", kYellow));
    ASSERT_TRUE(writeAtlas(app.path(), "trap.png", "trap.plist", {{"hair.png", kRed}}));
    struct Case {
        const char* name;
        std::string bigPng, plist, exportjson;
        const char* attribute;
    };
    const Case cases[] = {
        {"picture up one folder", "../x.png", "item.plist", "", "bigPng"},
        {"an absolute system file", "/etc/passwd", "item.plist", "", "bigPng"},
        {"an absolute picture of another package", app.path() + "trap.png", "item.plist", "", "bigPng"},
        {"a frame list up through a folder", "item.png", "a/../../b.plist", "", "plist"},
        {"an export up one folder", "item.png", "item.plist", "../sword.ExportJson", "exportjson"},
        {"a name that only ends in dots is fine", "item..png", "item.plist", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetCaches();
        manager()->loadModelBoneData("AnimatonData/bone.xml");
        ASSERT_TRUE(writeAtlas(package, "item.png", "item.plist", {{"hair.png", kBlue}}));
        ASSERT_TRUE(writeAtlas(package, "item..png", "item.plist", {{"hair.png", kBlue}}));
        ASSERT_TRUE(writeText(package + "/skin.xml",
                              skinXml("interface_righthand", "1", c.bigPng, c.plist,
                                      {{"z_interface_righthand", c.exportjson, "0", "0", {{"hair", "hair.png"}}}})));
        engine::Armature* armature = makeAvatarArmature();
        FileOpenWatch outside(app.path() + "pkg");
        FileOpenWatch root(app.path());
        log.clear();
        EXPECT_EQ(wear(package, armature), c.attribute ? 0 : 1);
        if (c.attribute) {
            EXPECT_EQ(manager()->getItemSkinDataFromFile(package), nullptr);
            const std::vector<std::string> lines = shownLines(log);
            // The refusal, then the put-on that finds no item.
            EXPECT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
            if (lines.size() == 2) {
                EXPECT_NE(lines[0].find(package + "/skin.xml refused: \"" + c.attribute +
                                        "\" names a file outside the item's folder"),
                          std::string::npos)
                    << lines[0];
                EXPECT_EQ(lines[1], "id does not exist or armature is null");
            }
        } else {
            EXPECT_EQ(shown(armature, "hair"), package + "/hair.png");
        }
        EXPECT_EQ(outside.totalOpens(), 0) << testing::PrintToString(outside.allOpens());
        EXPECT_EQ(root.opens("trap.png") + root.opens("trap.plist"), 0);
    }
}
