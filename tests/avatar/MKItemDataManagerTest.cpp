/*
 * Exercises the item skin manager on real files in a temporary application folder: an item folder
 * is written, loaded into a record, put on an avatar armature and taken off again. Results are
 * read back from the bones' skins, the children hung on the armature, the kept record and the
 * captured log. A table of rows carries the ordinary rules; separate tests take malformed files,
 * equal frame names in two items, reloading, tag clashes and file names that lead out of the
 * item's folder. The manager keeps records by folder, so cases that reuse a folder must reset or
 * forget it first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "src/avatar/BoneTag.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/avatar/FileOpenWatch.h"
#include "tests/avatar/ItemTestBase.h"
#include "tests/support/AvatarFixtures.h"
#include "tests/support/LogLines.h"

using namespace avatartest;
using MKItemData::MKItemDataManager;

namespace {

// Fetched at each use, so no pointer is held across resetCaches, which resets the manager between
// cases.
MKItemDataManager* manager() { return MKItemDataManager::GetInstance(); }

// Loads and puts on the item folder; answers what changeDisplayFromFile answered.
int wear(const std::string& folder, engine::Armature* armature) {
    // The load's outcome is not looked at here; when it was refused, the put-on finds no record
    // and answers 0. A folder already loaded keeps its record, so a second wear does not read
    // changed files.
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

// The fields are bone, export, x, y and displays. The offsets are text in skin.xml and come back
// as the position (3, 4) of the attached armature.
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
    // Five families times three prefixes make 15; with the size fixed and each of the 15 names
    // looked up below, no extra row can hide. at() throws on a missing name, which fails the test.
    EXPECT_EQ(variants.size(), 15u);
    std::set<int> tags;
    for (const char* family :
         {"interface_back", "interface_chest", "interface_righthand", "interface_lefthand", "body_1"}) {
        const std::string f = family;
        EXPECT_EQ(variants.at("z_" + f), 1) << f;
        EXPECT_EQ(variants.at("c_" + f), -1) << f;
        EXPECT_EQ(variants.at("b_" + f), 0) << f;
        // A set drops repeats, so 15 entries at the end mean no two names share a tag.
        for (const char* prefix : {"z_", "c_", "b_"}) tags.insert(boneTag(prefix + f));
    }
    // Every interface bone has a tag of its own, none of them the engine's "no tag" or small.
    EXPECT_EQ(tags.size(), 15u);
    EXPECT_GE(*tags.begin(), 1 << 30);
    // The same text must give the same tag as a literal and as a std::string, since the tests here
    // use both.
    EXPECT_EQ(boneTag("z_interface_back"), boneTag(std::string("z_interface_back")));
}

// The rules of loading, putting on and taking off: one data row per case, one checking body.
// In texts of a row, "@" stands for the application folder (where the item folders are).
namespace {

// An item folder to write before the row's steps.
struct ItemFile {
    std::string folder;
    std::string type;
    std::vector<TestPart> parts;
    uint32_t colour = kRed;
    std::string itemArmature;  // an item armature export of this name beside skin.xml, or none
    // Deletes item.png after writing and leaves item.plist, so the atlas is listed but its picture
    // is gone.
    bool withoutAtlasPicture = false;
};

// One step on the manager, with the armature of the row.
struct Step {
    // Wear loads and then puts on, Load only loads, and Attach calls just the step that hangs item
    // armatures. The removals take a type name or an fid. WriteSkin replaces a file without
    // telling the manager, while LoadBones also has it read.
    enum Kind { Wear, Load, Attach, RemoveType, RemoveFid, RemoveInterfaceFid, WriteSkin, LoadBones } kind;
    std::string argument;                      // an item folder, a type name, an fid, or a file
    int answer = -1;                           // what Wear or Attach must answer; -1 for no check
    std::string text;                          // WriteSkin's skin.xml, LoadBones' bone.xml
    // Needed beside `hung` because an empty set is itself an expectation: nothing is hung.
    bool checkHung = false;                    // whether `hung` is checked after the step
    std::set<std::string> hung;                // the interface bones with an item armature hung on them
    std::map<std::string, std::string> shown;  // bone -> frame it shows after the step
};

// An item armature expected on a bone, with the place and pose of its attachment.
struct Hung {
    std::string bone, name;
    engine::Vec2 position;
};

// Rows fill the fields in order and leave the tail at its defaults, where -1 or an empty list
// means no check. The record is checked when `item` is set or `itemKept` is false, so the empty
// path, whose `item` is also "", is still covered. A row that names a kept item must give its type
// and part count.
struct ItemRow {
    const char* name;
    std::vector<ItemFile> files;
    std::vector<Step> steps;
    std::map<std::string, std::string> shown;  // bone -> frame it shows ("" none)
    std::map<std::string, size_t> lines;       // log line -> times shown
    std::string item;                          // a folder whose record is checked, or none
    bool itemKept = true;
    std::string itemType;
    int itemParts = -1;
    std::map<std::string, std::string> firstPartDisplays;
    std::vector<Hung> itemArmatures;
    int armatureChildren = -1;
    bool checkTypeBones = false;
    std::map<std::string, std::vector<std::string>> typeBones;
};

std::string at(const std::string& app, const std::string& text) {
    std::string out;
    // Each @ is replaced wherever it stands: "@once/a.png" becomes the application path followed
    // by once/a.png. Text without one passes unchanged, such as twice.xml or parts/body.png.
    for (char c : text) out += c == '@' ? app : std::string(1, c);
    return out;
}

// No bone and no export: the part only puts a.png on the bone hair and hangs nothing.
const std::vector<TestPart> kOneHair = {{"", "", "0", "0", {{"hair", "a.png"}}}};

// In the empty path row Load fails once and Wear loads again, giving the missing-item line twice,
// then the put-on adds its own line. In the loaded once row skin.xml turns into type shoe with no
// parts between two loads, yet the record keeps hair and one part. In the hair over hair row the
// short hair has no picture for hair_back, which still ends empty, since putting on an item clears
// the bones of its type. Fid 9 is in no row of the fid table, so it removes nothing, while 7
// stands for interface_righthand.
std::vector<ItemRow> itemRows() {
    // The avatar has no such bone: this part is passed over, the other part of the same item still
    // attaches to c_interface_righthand, and the answer stays 1.
    TestPart lost = kRightHand;
    lost.rootbone = "no_such_bone";
    TestPart kept = kRightHand;
    kept.rootbone = "c_interface_righthand";
    // Has both a display and an export, to show that a failed atlas empties the bone but does not
    // stop the item armature from being hung.
    TestPart noAtlas = kRightHand;
    noAtlas.displays = {{"b_interface_righthand", "n.png"}};
    return {
        {"empty path",
         {},
         {{Step::Load, ""}, {Step::Wear, "", 0}},
         {},
         {{"Moreka log addDataFromItemID 30 : cann't find Item res", 2}, {"id does not exist or armature is null", 1}},
         "",
         false},
        {"loaded once",
         {{"@once", "hair", kOneHair}},
         {{Step::Load, "@once"},
          {Step::WriteSkin, "@once", -1, skinXml("shoe", "8", "item.png", "item.plist", {})},
          {Step::Load, "@once"}},
         {},
         {},
         "@once",
         true,
         "hair",
         1},
        {"no parts",
         {{"@shirt", "clothes", {{"", "", "0", "0", {{"clothes", "c.png"}}}}}, {"@bare", "clothes", {}}},
         {{Step::Wear, "@shirt", 1, "", false, {}, {{"clothes", "@shirt/c.png"}}}, {Step::Wear, "@bare", 1}},
         {{"clothes", ""}, {"body", "parts/body.png"}},
         {},
         "@bare",
         true,
         "clothes",
         0},
        {"duplicate bone name",
         {{"@twice", "hair", {{"", "", "0", "0", {{"hair", "first.png"}, {"hair", "second.png"}}}}}},
         {{Step::Wear, "@twice", 1}},
         {{"hair", "@twice/first.png"}},
         {},
         "@twice",
         true,
         "hair",
         1,
         {{"hair", "first.png"}}},
        {"hair over hair",
         {{"@long", "hair", {{"", "", "0", "0", {{"hair", "front.png"}, {"hair_back", "back.png"}}}}},
          {"@short", "hair", {{"", "", "0", "0", {{"hair", "front.png"}}}}, kBlue}},
         // "shoe" lists a bone the avatar lacks: its type clears with one line per such bone.
         {{Step::Wear, "@long", 1, "", false, {}, {{"hair_back", "@long/back.png"}}},
          {Step::Wear, "@short", 1},
          {Step::RemoveType, "shoe"}},
         {{"hair", "@short/front.png"}, {"hair_back", ""}},
         {{"item pBone cant find", 1}}},
        {"fid 9 and 7",
         {{"@sword", "interface_righthand", {kRightHand}, kRed, "sword"}},
         {{Step::Wear, "@sword", 1, "", true, {"z_interface_righthand"}},
          {Step::RemoveFid, "9"},
          {Step::RemoveInterfaceFid, "9", -1, "", true, {"z_interface_righthand"}},
          {Step::RemoveInterfaceFid, "7", -1, "", true, {}}},
         {},
         {},
         "",
         true,
         "",
         -1,
         {},
         {},
         0},
        {"an item armature attached",
         {{"@sword", "interface_righthand", {kRightHand}, kRed, "sword"}},
         {{Step::Wear, "@sword", 1, "", true, {"z_interface_righthand"}}},
         {},
         {},
         "",
         true,
         "",
         -1,
         {},
         {{"z_interface_righthand", "sword", engine::Vec2(3, 4)}},
         1},
        {"non-interface item with exports",
         {{"@hairsword", "hair", {{"hair", "sword.ExportJson", "0", "0", {{"hair", "h.png"}}}}, kRed, "sword"}},
         {{Step::Load, "@hairsword"}, {Step::Attach, "@hairsword", 0}, {Step::Wear, "@hairsword", 1}},
         {{"hair", "@hairsword/h.png"}},
         {},
         "",
         true,
         "",
         -1,
         {},
         {},
         0},
        {"missing anchoring bone",
         {{"@twohands", "interface_righthand", {lost, kept}, kRed, "sword"}},
         {{Step::Load, "@twohands"}, {Step::Attach, "@twohands", 1, "", true, {"c_interface_righthand"}}}},
        {"missing atlas still clears bones and attaches item armatures",
         {{"@old", "interface_righthand", {{"", "", "0", "0", {{"b_interface_righthand", "o.png"}}}}},
          {"@noatlas", "interface_righthand", {noAtlas}, kRed, "sword", true}},
         {{Step::Wear, "@old", 1, "", false, {}, {{"b_interface_righthand", "@old/o.png"}}},
          {Step::Wear, "@noatlas", 1, "", true, {"z_interface_righthand"}}},
         {{"b_interface_righthand", ""}},
         {{"@noatlas/item.plist", 1}}},
        {"duplicate type in bone.xml",
         {},
         {{Step::LoadBones, "twice.xml", -1,
           "<b><t type=\"hair\"><x name=\"hair\"/></t><t type=\"hair\"><x name=\"hair_back\"/></t><t "
           "type=\"shoe\"/></b>"}},
         {},
         {},
         "",
         true,
         "",
         -1,
         {},
         {},
         -1,
         true,
         {{"hair", {"hair"}}, {"shoe", {}}}},
    };
}

}  // namespace

// Takes each row through the same order: write folders, take the steps with their own checks, then
// compare the final state. A failed ASSERT leaves the whole test, so rows after it do not run; a
// failed EXPECT lets them go on.
TEST_F(MKItemDataManagerTest, ItemRules) {
    for (const ItemRow& row : itemRows()) {
        SCOPED_TRACE(row.name);
        // Each case on a fresh manager and armature.
        resetCaches();
        // The reset also drops the bone list that SetUp had read; the manager needs it to know
        // which bones a type covers.
        manager()->loadModelBoneData("AnimatonData/bone.xml");
        engine::Armature* armature = makeAvatarArmature();
        ASSERT_NE(armature, nullptr);
        const std::string app = this->app.path();
        for (const ItemFile& f : row.files) {
            const std::string folder = at(app, f.folder);
            ASSERT_TRUE(writeItem(folder, f.type, f.parts, f.colour));
            if (!f.itemArmature.empty()) ASSERT_TRUE(writeItemArmature(folder, f.itemArmature, kYellow));
            // std::remove answers 0 on success; checked, because with the picture still there the
            // row would prove nothing.
            if (f.withoutAtlasPicture) ASSERT_EQ(std::remove((folder + "/item.png").c_str()), 0);
        }
        log.clear();
        for (const Step& step : row.steps) {
            const std::string argument = at(app, step.argument);
            // Stays -1 for kinds that answer nothing, so a row must not expect an answer from
            // those.
            int answer = -1;
            switch (step.kind) {
                case Step::Wear: answer = wear(argument, armature); break;
                case Step::Load: manager()->addItemSkinDataFromFile(argument); break;
                case Step::Attach: answer = manager()->_addInterFaceArmatureFromFile(argument, armature); break;
                case Step::RemoveType: manager()->removeSkinByType(argument, armature); break;
                case Step::RemoveFid: manager()->removeSkinByFid(argument, armature); break;
                case Step::RemoveInterfaceFid: manager()->removeInterFaceArmatureFid(argument, armature); break;
                case Step::WriteSkin: ASSERT_TRUE(writeText(argument + "/skin.xml", step.text)); break;
                case Step::LoadBones:
                    ASSERT_TRUE(writeText(app + argument, step.text));
                    manager()->loadModelBoneData(argument);
                    break;
            }
            if (step.answer >= 0) EXPECT_EQ(answer, step.answer) << "step on " << argument;
            if (step.checkHung) EXPECT_EQ(hungOn(armature), step.hung) << "after the step on " << argument;
            for (const auto& [bone, frame] : step.shown)
                EXPECT_EQ(shown(armature, bone), at(app, frame)) << bone << " after the step on " << argument;
        }
        for (const auto& [bone, frame] : row.shown) EXPECT_EQ(shown(armature, bone), at(app, frame)) << bone;
        for (const auto& [line, times] : row.lines) EXPECT_EQ(countShown(log, at(app, line)), times) << line;
        if (!row.item.empty() || !row.itemKept) {
            const ItemSkinData* item = manager()->getItemSkinDataFromFile(at(app, row.item));
            ASSERT_EQ(item != nullptr, row.itemKept);
            if (item) {
                EXPECT_EQ(item->type, row.itemType);
                EXPECT_EQ(int(item->partsBoneSkins.size()), row.itemParts);
                if (!row.firstPartDisplays.empty())
                    EXPECT_EQ(item->partsBoneSkins.at(0).boneDisplays, row.firstPartDisplays);
            }
        }
        // An attached armature takes its place from the part and its z-order and tag from the bone
        // it hangs on, and it is already playing "stand".
        for (const Hung& h : row.itemArmatures) {
            engine::Armature* item = MKItemDataManager::findInterfaceArmature(armature, h.bone);
            ASSERT_NE(item, nullptr) << h.bone;
            EXPECT_EQ(item->getName(), h.name);
            EXPECT_EQ(item->getPosition(), h.position);
            EXPECT_EQ(item->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
            EXPECT_EQ(item->getLocalZOrder(), armature->getBone(h.bone)->getLocalZOrder());
            EXPECT_EQ(item->getTag(), boneTag(h.bone));
            EXPECT_EQ(item->getAnimation()->getCurrentMovementID(), "stand");
            // The link crosses two armatures: the item's "rootbone" has the avatar's bone as its
            // parent, while the item armature as a node is a child of the avatar armature.
            EXPECT_EQ(item->getBone("rootbone")->getParentBone(), armature->getBone(h.bone));
        }
        if (row.armatureChildren >= 0) {
            EXPECT_EQ(int(armature->getChildrenCount()), row.armatureChildren);
            // Taking off has to undo both ties: no child node left, and no item bone left under
            // the avatar's bone.
            if (row.armatureChildren == 0)
                EXPECT_TRUE(armature->getBone("z_interface_righthand")->getChildrenBone().empty());
        }
        if (row.checkTypeBones) EXPECT_EQ(manager()->getTypeBones(), row.typeBones);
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
        // The index comes from the address of the element, so `c` must stay a reference into the
        // array: bad_0 to bad_3. A folder of its own keeps each case clear of records from the one
        // before.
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
    // SetUp had read a good list, so an empty table shows that a refused file leaves none of the
    // old types behind.
    EXPECT_TRUE(manager()->getTypeBones().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.texts()[0].find("broken.xml"), std::string::npos);
    log.clear();
    manager()->loadModelBoneData("gone.xml");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.texts()[0].find("gone.xml"), std::string::npos);
}

// The frame cache is shared by the process, and both items call their frame hair.png. They stay
// apart because an item's frames are known by folder and name, so the second item must not change
// what the first armature shows.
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
    // The files changed but the record and picture are still held, so this wear shows red again.
    wear(folder, a);
    // Looks the skin up at each call, since a wear may give the bone another one; 0 means no skin.
    auto colour = [&] {
        auto* skin = dynamic_cast<engine::Skin*>(a->getBone("hair")->getDisplayRenderNode());
        return skin ? skin->getTexture()->getImage().pixel(5, 5) : 0u;
    };
    EXPECT_EQ(colour(), kRed);  // read once: the old files stay until forgotten
    // Forgetting has to drop the cached picture as well as the record: the names are unchanged, so
    // a kept texture would show red again.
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
    // Added before the item, so a lookup that takes the first child with this tag would find the
    // plain node and not the item armature.
    a->addChild(stranger, 0, boneTag("z_interface_righthand"));
    wear(folder, a);
    ASSERT_EQ(a->getChildrenCount(), 2u);
    // Fid 7 is interface_righthand. The removal must pick the item armature by more than its tag.
    manager()->removeInterFaceArmatureFid("7", a);
    ASSERT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(a->getChildren()[0], stranger);

    // An export without "rootbone" is not attached.
    const std::string loose = itemFolder("loose");
    TestPart part = kRightHand;
    part.exportjson = "club.ExportJson";
    ASSERT_TRUE(writeItem(loose, "interface_righthand", {part}, kRed));
    // The last argument leaves out "rootbone", the bone by which an item is tied to the avatar, so
    // the count stays at the one stranger.
    ASSERT_TRUE(writeItemArmature(loose, "club", kYellow, false));
    wear(loose, a);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

// A skin.xml that names files outside its package (absolute, or up through "..") is refused
// whole with one line, and nothing outside is opened: the outside files here are traps, real
// pictures, frame lists and exports that would be read if the names were followed.
TEST_F(MKItemDataManagerTest, FileNamesOutsideThePackageRefuseTheItem) {
    // Two levels deep, so that going up once lands in pkg, where traps lie: ../x.png is pkg/x.png,
    // and a/../../b.plist goes down one and up two to pkg/b.plist.
    const std::string package = itemFolder("pkg/inner");
    ASSERT_TRUE(writeAtlas(app.path() + "pkg", "x.png", "b.plist", {{"hair.png", kRed}}));
    ASSERT_TRUE(writeItemArmature(app.path() + "pkg", "sword", kYellow));
    ASSERT_TRUE(writeAtlas(app.path(), "trap.png", "trap.plist", {{"hair.png", kRed}}));
    struct Case {
        const char* name;
        std::string bigPng, plist, exportjson;
        // Null marks the row that must be accepted.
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
        // The rows share one package path; a record kept from the row before would hide the new
        // skin.xml.
        resetCaches();
        manager()->loadModelBoneData("AnimatonData/bone.xml");
        ASSERT_TRUE(writeAtlas(package, "item.png", "item.plist", {{"hair.png", kBlue}}));
        // Both calls write item.plist and this one comes last, so the list that remains goes with
        // item..png, the picture of the accepted row.
        ASSERT_TRUE(writeAtlas(package, "item..png", "item.plist", {{"hair.png", kBlue}}));
        ASSERT_TRUE(writeText(package + "/skin.xml",
                              skinXml("interface_righthand", "1", c.bigPng, c.plist,
                                      {{"z_interface_righthand", c.exportjson, "0", "0", {{"hair", "hair.png"}}}})));
        engine::Armature* armature = makeAvatarArmature();
        // The traps were written earlier, so their own opens are not counted. inotify reports on
        // the files directly in a folder and not those in its subfolders, so reading the package
        // in pkg/inner leaves the count of pkg at 0.
        FileOpenWatch outside(app.path() + "pkg");
        FileOpenWatch root(app.path());
        log.clear();
        EXPECT_EQ(wear(package, armature), c.attribute ? 0 : 1);
        if (c.attribute) {
            EXPECT_EQ(manager()->getItemSkinDataFromFile(package), nullptr);
            const std::vector<std::string> lines = shownLines(log);
            // The refusal, then the put-on that finds no item.
            EXPECT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
            // A guard and not an ASSERT, so a wrong number of lines does not keep the open counts
            // below from being checked.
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
        // In the application folder only the two traps matter, so they are asked for by name; a
        // count is not negative, so a sum of 0 means neither was opened.
        EXPECT_EQ(root.opens("trap.png") + root.opens("trap.plist"), 0);
    }
}
