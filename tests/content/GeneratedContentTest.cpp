/*
 * Checks the generated content by using it through the engine's own loaders, SQLite, the XML and
 * JSON parsers and the development server. The fixture resets the singletons, unpacks the base
 * actions into a temporary download folder and points the file search at both places, so the tests
 * see the files as the application would after downloading. The tests then go from avatar exports
 * and skins to layouts, scripts, the seed database, the catalogue and finally HTTP. What is
 * required comes mostly from the tables in AvatarModel and SceneNeeds and from bone.xml.
 */
#include <rapidjson/document.h>
#include <sqlite3.h>
#include <tinyxml2.h>

#include <set>

#include "content/AvatarModel.h"
#include "content/ContentChecker.h"
#include "content/ItemChecker.h"
#include "content/SceneNeeds.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/FileUtils.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "src/net/MD5.h"
#include "tests/content/ContentTestEnv.h"
#include "tests/support/DevServer.h"
#include "tests/support/SingletonReset.h"

using namespace contenttest;
using content::AvatarModel;

namespace {

// Each test gets its own fixture, and with it a new download folder and a newly parsed bone table.
class GeneratedContentTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetSingletons();
        unpackBaseActions(downloads.path());
        // Both roots are searched, so a relative name such as "AnimatonData/exportjson/..."
        // resolves whether the export was shipped or downloaded.
        engine::FileUtils::getInstance()->setSearchPaths({app(), downloads.path()});
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the bone table being filled.
        ASSERT_TRUE(content::BoneTable::parse(readFile(app() + "AnimatonData/bone.xml"), bones, error)) << error;
    }

    // Parse copies the strings into the document, so the temporary file text may go away
    // afterwards. A parse error is reported but still returns the document.
    rapidjson::Document json(const std::string& path) {
        rapidjson::Document doc;
        doc.Parse(readFile(path).c_str());
        EXPECT_FALSE(doc.HasParseError()) << path;
        return doc;
    }

    testsupport::TempDir downloads;
    content::BoneTable bones;
};

// Reports every problem as a failure of its own, so one run shows the whole list.
TEST_F(GeneratedContentTest, PassesTheChecker) {
    const std::vector<std::string> problems = content::ContentChecker::check(generated());
    for (const std::string& p : problems) ADD_FAILURE() << p;
    EXPECT_TRUE(problems.empty());
}

// Every export, shipped or downloaded, builds through the armature runtime with every bone of
// bone.xml and every interface bone, shows its body pictures, and its frame events name the
// three views.
TEST_F(GeneratedContentTest, AvatarExportsPlayInTheArmatureRuntime) {
    std::set<int> variants;
    int shipped = 0;
    for (const std::string& gender : AvatarModel::genders()) {
        for (const std::string& animation : AvatarModel::animations()) {
            const std::string name = AvatarModel::fullName(gender, animation);
            const std::string file = "AnimatonData/exportjson/" + name + "/" + name + ".ExportJson";
            if (AvatarModel::shippedWithApplication(animation)) {
                // Looks in the application folder by its full path. Loading by relative name, as
                // below, would also succeed from the download folder and hide an export missing
                // from the application.
                EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(app() + file)) << file;
                ++shipped;
            }
            ASSERT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file)) << file;
            engine::Armature* armature = engine::Armature::create(name);
            ASSERT_NE(armature, nullptr) << name;
            for (const std::string& bone : bones.all)
                EXPECT_NE(armature->getBone(bone), nullptr) << name << " " << bone;
            for (const auto& [bone, variant] : AvatarModel::interfaceBones())
                EXPECT_NE(armature->getBone(bone), nullptr) << name << " " << bone;
            // Display 0 is the picture built into the export itself; the body bones need one
            // before any skin is put on.
            for (const std::string& bone : bones.types.at("body"))
                EXPECT_NE(armature->getBone(bone)->getDisplay(0), nullptr) << name << " " << bone;
            EXPECT_GT(armature->getDisplayBox().size.height, 400) << name;
            armature->getAnimation()->setFrameEventCallFunc([&](engine::Bone*, const std::string& text, int, int) {
                // The number starts after a four-character prefix, so the length is checked before
                // atoi reads from index 4. This ASSERT leaves only the callback; the armature goes
                // on playing.
                ASSERT_GT(text.size(), 4u);
                variants.insert(std::atoi(text.c_str() + 4));
            });
            armature->getAnimation()->playWithIndex(0, 0, 0);
            // 60 steps of 1/24 second are 2.5 seconds of play. Within that time each animation
            // must complete, apart from "standby" and "walk", which are exempt.
            for (int frame = 0; frame < 60; ++frame) armature->update(1.0f / 24);
            EXPECT_TRUE(animation == "standby" || animation == "walk" || armature->getAnimation()->isComplete())
                << name;
        }
    }
    EXPECT_GE(shipped, 2 * 4);
    // Compares the whole set, collected over all exports, so a missing view fails and so does a
    // number outside -1 to 1.
    EXPECT_EQ(variants, (std::set<int>{-1, 0, 1}));
}

// The body and underclothes are put on last: no dress type may use their bones, and every
// dress uses only bones of its own type.
TEST_F(GeneratedContentTest, DefaultSkinsUseBonesNoDressUses) {
    std::set<std::string> dressBones;
    // Gathers the bones of all types that a dress can have, leaving out the two default ones,
    // which are then tested against this set.
    for (const auto& [type, names] : bones.types)
        if (type != "body" && type != "underclothes") dressBones.insert(names.begin(), names.end());
    for (const std::string& gender : AvatarModel::genders()) {
        for (const char* type : {"body", "underclothes"}) {
            const std::string skin =
                readFile(app() + "AnimatonData/DefaultSkin/default_" + type + "_" + gender + "/skin.xml");
            tinyxml2::XMLDocument doc;
            ASSERT_EQ(doc.Parse(skin.c_str()), tinyxml2::XML_SUCCESS);
            int displays = 0;
            // The outer loop goes through the parts and the inner one through their displays. The
            // count is raised in the inner loop's header, so it runs on across parts.
            for (auto* part = doc.RootElement()->FirstChildElement(); part; part = part->NextSiblingElement())
                for (auto* d = part->FirstChildElement(); d; d = d->NextSiblingElement(), ++displays)
                    EXPECT_FALSE(dressBones.count(d->Attribute("boneName"))) << d->Attribute("boneName");
            // There must be as many displays as the type has bones, so a default skin that covers
            // only some of them fails.
            EXPECT_EQ(displays, int(bones.types.at(type).size())) << type;
        }
    }
    const rapidjson::Document catalogue = json(server() + "catalogue.json");
    for (const auto& d : catalogue["dresses"].GetArray()) {
        const int pid = d["pid"].GetInt(), fid = d["fid"].GetInt();
        // Fids 9 and 10 are skipped, as they have no bones of their own to compare with: 9 lists
        // other dresses as its members and 10 is a background.
        if (fid > 8) continue;
        const std::string type = AvatarModel::fidTypeNames().at(fid);
        // No separator is added, because "resUrl" brings its leading slash: "comm" and
        // "/res/101.zip" make "comm/res/101.zip".
        const auto entries = zipEntries(server() + "comm" + d["resUrl"].GetString());
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(entries.at(std::to_string(pid) + "/skin.xml").c_str()), tinyxml2::XML_SUCCESS);
        EXPECT_EQ(std::string(doc.RootElement()->Attribute("type")), type);
        const auto& own = bones.types.at(type);
        for (auto* part = doc.RootElement()->FirstChildElement(); part; part = part->NextSiblingElement()) {
            // For fids 7 and 8 the part's root bone must belong to the type too. For the lower
            // ones only the bones of the displays are checked.
            if (fid >= 7) {
                EXPECT_NE(std::find(own.begin(), own.end(), part->Attribute("rootbone")), own.end()) << pid;
            }
            for (auto* disp = part->FirstChildElement(); disp; disp = disp->NextSiblingElement())
                EXPECT_NE(std::find(own.begin(), own.end(), disp->Attribute("boneName")), own.end()) << pid;
        }
    }
}

// The layout loader builds every layout with each looked-up node of the engine class the
// scenes cast it to, and the dress pages hold two rows of four "ImgBg" cells.
TEST_F(GeneratedContentTest, LayoutsHoldTheNodesTheScenesLookUp) {
    using Kind = engine::LayoutNodeData::Kind;
    // A dynamic_cast of null gives null, so a node that was not found fails for every kind. A
    // subclass of the wanted class passes, just as it would in the scenes' own casts.
    auto isKind = [](engine::Node* n, Kind kind) {
        switch (kind) {
            case Kind::Node: return n != nullptr;
            case Kind::Sprite: return dynamic_cast<engine::Sprite*>(n) != nullptr;
            case Kind::ImageView: return dynamic_cast<engine::ImageView*>(n) != nullptr;
            case Kind::Button: return dynamic_cast<engine::Button*>(n) != nullptr;
            case Kind::Text: return dynamic_cast<engine::Text*>(n) != nullptr;
            case Kind::ListView: return dynamic_cast<engine::ListView*>(n) != nullptr;
            case Kind::PageView: return dynamic_cast<engine::PageView*>(n) != nullptr;
            default: return false;
        }
    };
    // Keeps the roots for the measurements after the loop, which look them up by file name; those
    // files must therefore be among the layouts in the table.
    std::map<std::string, engine::Node*> roots;
    for (const content::LayoutNeed& layout : content::SceneNeeds::layouts()) {
        // Created anew for each layout, so a picture that cannot be loaded is blamed on the layout
        // that names it.
        testsupport::LogCapture log;
        engine::Node* root = engine::LayoutLoader::createNode(layout.file);
        ASSERT_NE(root, nullptr) << layout.file;
        EXPECT_FALSE(log.contains("cannot load picture")) << layout.file;
        roots[layout.file] = root;
        for (const content::NodeNeed& need : layout.nodes) {
            engine::Node* node = root;
            std::stringstream names(need.path);
            // Walks down one name at a time: "NodeScroll/ListBtn" asks the root for "NodeScroll"
            // and that node for "ListBtn". It stops at the first name not found, and the null then
            // fails the check below.
            for (std::string name; node && std::getline(names, name, '/');) node = node->getChildByName(name);
            EXPECT_TRUE(isKind(node, need.kind)) << layout.file << " " << need.path;
        }
    }
    const engine::Size cell = roots["csb/Common/DressIcon.csb"]->getChildByName("ImgBg")->getContentSize();
    engine::Node* pages =
        roots["csb/ZoneScene/ZoneScene.csb"]->getChildByName("NodeScroll")->getChildByName("PageDress");
    // The page must be at least four cells wide but less than five, so exactly four columns fit.
    // With cells 100 wide, 400 to 499 would pass and 500 would not.
    EXPECT_GE(pages->getContentSize().width, 4 * cell.width);
    EXPECT_GE(pages->getContentSize().height, 2 * cell.height);
    EXPECT_LT(pages->getContentSize().width, 5 * cell.width);
    // The checkout lays three small tiles in columns of 205 + 10 (635 wide).
    EXPECT_EQ(roots["csb/Common/DressIconSmall.csb"]->getChildByName("ImgBg")->getContentSize(),
              engine::Size(205, 205));
    // The avatar's position is bounded from both sides: clear of the dress pages below it, and
    // below y = 810 so that 470 more stays under 1280.
    const engine::Vec2 role = roots["csb/ZoneScene/ZoneScene.csb"]->getChildByName("NodeRole")->getPosition();
    EXPECT_GT(role.y, pages->getPosition().y + pages->getContentSize().height + 92);  // above the type list
    EXPECT_LT(role.y + 470, 1280);                                                    // the avatar fits below the top
}

// Collects the action types used by all scripts and compares them with the scenes' table in both
// directions: an unknown type in a script fails, and so does a listed type that no script uses.
TEST_F(GeneratedContentTest, ScriptsUseEveryActionTypeAndNameWhatExists) {
    std::set<std::string> used;
    int chats = 0;
    for (const auto& entry : std::filesystem::directory_iterator(app() + "AnimatonData/animationconfig")) {
        const std::string name = entry.path().filename().string();
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // test.
        chats += name.rfind("chat_", 0) == 0;
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.LoadFile(entry.path().c_str()), tinyxml2::XML_SUCCESS) << name;
        for (auto* e = doc.RootElement()->FirstChildElement("actions"); e; e = e->NextSiblingElement("actions"))
            for (auto* item = e->FirstChildElement(); item; item = item->NextSiblingElement()) {
                used.insert(item->Attribute("type"));
                if (std::string(item->Attribute("type")) == "playSoundEffect") {
                    // The first parameter of a sound action is the file's path relative to the
                    // application folder.
                    const std::string wav = readFile(app() + item->FirstChildElement()->Attribute("par"));
                    // A WAV file begins with "RIFF", then four bytes of size, which are skipped
                    // here, then "WAVE" and the "fmt " chunk.
                    EXPECT_EQ(wav.substr(0, 4), "RIFF");
                    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
                }
            }
    }
    EXPECT_GE(chats, 6);
    std::set<std::string> vocabulary;
    for (const content::ActionNeed& a : content::SceneNeeds::actions()) vocabulary.insert(a.type);
    // The set merges repeated entries, so this counts distinct types. The fixed number notices
    // when a type vanishes from the table and the scripts together, which the comparison below
    // would let pass.
    EXPECT_EQ(vocabulary.size(), 30u);
    EXPECT_EQ(used, vocabulary);
}

// Covers the data the application starts with: the database it writes to, the texts and the
// pictures the scenes name.
TEST_F(GeneratedContentTest, SeedDatabaseAndLanguageTable) {
    sqlite3* db = nullptr;
    // The inserts go into a copy in the temporary folder, so the generated database stays as the
    // other tests expect it.
    const std::string copy = downloads.path() + "SkinDataBase.db";
    writeFile(copy, readFile(app() + "SkinDataBase.db"));
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    for (const char* table : {"AnimationData", "XmlData"}) {
        const std::string insert = std::string("INSERT INTO ") + table + " VALUES ('101', 'm', 'u', 'p', '1')";
        // The same row goes in twice. The first insert shows that the table takes five values, the
        // second must fail on the unique key.
        EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << table;
        EXPECT_NE(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << table << ": key not unique";
    }
    sqlite3_close(db);
    const rapidjson::Document language = json(app() + "language/languageCN.json");
    for (const std::string& key : content::SceneNeeds::languageKeys()) {
        ASSERT_TRUE(language.HasMember(key.c_str())) << key;
        const std::string text = language[key.c_str()].GetString();
        // 0xe4 is the first UTF-8 byte of U+4E00, where the common Chinese characters begin; "OK"
        // would start with 0x4f and fail. The cast matters because a signed char would make such a
        // byte negative.
        EXPECT_TRUE(!text.empty() && static_cast<unsigned char>(text[0]) >= 0xe4) << key << ": not Chinese";
    }
    for (const std::string& picture : content::SceneNeeds::pictures())
        EXPECT_NE(engine::Sprite::create(picture), nullptr) << picture;
}

// What the catalogue promises: types, enough dresses of each kind, prices in every currency,
// time-limited and forever dresses, packages spanning types, backgrounds, the users.
TEST_F(GeneratedContentTest, CatalogueAndUsers) {
    const rapidjson::Document catalogue = json(server() + "catalogue.json");
    EXPECT_EQ(catalogue["types"].Size(), 10u);
    EXPECT_EQ(std::string(catalogue["iconPath"].GetString()), "icon/dress/");
    // fidOf maps each pid to its fid. It is filled completely in this first pass, because packages
    // and users refer to dresses by pid alone.
    std::map<int, int> perType, fidOf;
    int coins = 0, diamonds = 0, lollipops = 0, limited = 0, sale = 0;
    for (const auto& d : catalogue["dresses"].GetArray()) {
        const int pid = d["pid"].GetInt(), fid = d["fid"].GetInt();
        EXPECT_GE(pid, 10);
        ++perType[fid];
        fidOf[pid] = fid;
        // Each comparison adds 0 or 1, so a dress with prices in two currencies counts for both.
        coins += d["coin"].GetInt() > 0;
        diamonds += d["diamond"].GetInt() > 0;
        lollipops += d["lolipop"].GetInt() > 0;
        // A nonzero "forever" marks a time-limited dress, despite the name, and "vtime" holds its
        // days: 1 with 7 lasts seven days, 0 with 0 has no limit.
        limited += d["forever"].GetInt() != 0 && d["vtime"].GetInt() > 0;
        sale += std::string(d["saleIcon"].GetString()).size() > 1;
    }
    int dresses = 0;
    // Eight types with eight dresses each would give only 64, so the total of 80 below asks for
    // more than the minimum per type.
    for (int fid = 1; fid <= 8; ++fid) {
        EXPECT_GE(perType[fid], 8) << fid;
        dresses += perType[fid];
    }
    EXPECT_GE(dresses, 80);
    EXPECT_GE(perType[9], 3);
    EXPECT_GE(perType[10], 4);
    EXPECT_GT(coins, 0);
    EXPECT_GT(diamonds, 0);
    EXPECT_GT(lollipops, 0);
    EXPECT_GT(limited, 0);
    EXPECT_GT(sale, 0);
    for (const auto& d : catalogue["dresses"].GetArray()) {
        if (d["fid"].GetInt() != 9) continue;
        std::set<int> memberTypes;
        // Resolves each member to its type; the set drops repeats, so three dresses of one type
        // count once.
        for (const auto& m : d["packages"].GetArray()) memberTypes.insert(fidOf[m["propid"].GetInt()]);
        EXPECT_GE(memberTypes.size(), 3u);
    }
    // Two packages whose atlases share a frame name.
    auto frames = [&](int pid) {
        std::set<std::string> names;
        // The entries are a temporary map, so the text is copied out before that map goes away.
        const std::string plist =
            zipEntries(server() + "comm/res/" + std::to_string(pid) + ".zip")[std::to_string(pid) + "/item.plist"];
        // The name starts five characters on, after "<key>". In "<key>a.png</key>" found at 0 the
        // closing tag is at 10, so 10 - 0 - 5 = 5 characters are taken: "a.png".
        for (size_t at = plist.find("<key>"); at != std::string::npos; at = plist.find("<key>", at + 1))
            names.insert(plist.substr(at + 5, plist.find("</key>", at) - at - 5));
        return names;
    };
    const auto a = frames(501), b = frames(502);
    // Every plist key was collected, also those that describe the structure and are the same in
    // each atlas, so only a shared name with ".png" counts.
    EXPECT_TRUE(std::any_of(a.begin(), a.end(),
                            [&](const std::string& n) { return n.find(".png") != std::string::npos && b.count(n); }));

    const rapidjson::Document users = json(server() + "users.json");
    std::set<int> sexes;
    bool me = false, background = false;
    for (const auto& u : users["users"].GetArray()) {
        sexes.insert(u["sex"].GetInt());
        me = me || u["uid"].GetInt() == 9032394;
        // Looks for a user who is wearing a background right now: the item's pid must lead to fid
        // 10 and its isShow must be 1.
        for (const auto& s : u["shows"].GetArray())
            background = background || (fidOf[s["pid"].GetInt()] == 10 && s["isShow"].GetInt() == 1);
    }
    EXPECT_GE(users["users"].Size(), 3u);
    // Both values must occur among the users, and no other.
    EXPECT_EQ(sexes, (std::set<int>{0, 1}));
    EXPECT_TRUE(me);
    EXPECT_TRUE(background);
}

// The reference server serves the generated folder by default content: its files under "/comm"
// are the catalogue's, with the digests it lists.
TEST_F(GeneratedContentTest, DevServerServesTheGeneratedContent) {
    // The server gets a folder of its own for its state, apart from the generated content it
    // serves.
    testsupport::TempDir state;
    testsupport::DevServer devserver(server(), state.path());
    ASSERT_TRUE(devserver.running()) << devserver.error();
    const rapidjson::Document catalogue = json(server() + "catalogue.json");
    int checked = 0;
    for (const auto& d : catalogue["dresses"].GetArray()) {
        // Takes roughly every seventh dress to keep the number of requests low: pid 106 would be
        // fetched, as 106 = 15 * 7 + 1, and 107 would not.
        if (d["pid"].GetInt() % 7 != 1) continue;
        std::string body;
        ASSERT_EQ(devserver.get(std::string("/comm") + d["resUrl"].GetString(), &body), 200);
        EXPECT_EQ(MD5(body).toString(), d["md5"].GetString());
        ASSERT_EQ(devserver.get(std::string("/comm") + d["iconUrl"].GetString(), &body), 200);
        // A PNG file starts with the byte 0x89, so the letters stand at positions 1 to 3.
        EXPECT_EQ(body.substr(1, 3), "PNG");
        ++checked;
    }
    // Makes sure that the sampling above picked enough dresses to mean something.
    EXPECT_GE(checked, 10);
    const rapidjson::Document actions = json(server() + "baseactions.json");
    // The base actions are all fetched, without sampling, and compared with the digests in their
    // own list.
    for (const auto& a : actions["data"].GetArray()) {
        std::string body;
        ASSERT_EQ(devserver.get(std::string("/comm") + a["reskey"].GetString(), &body), 200);
        EXPECT_EQ(MD5(body).toString(), a["md5"].GetString());
    }
}

}  // namespace
