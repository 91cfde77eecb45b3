/*
 * Shares one server and one catalogue across the suite, while each test gets reloaded server
 * state, reset singletons, new folders and a new scene. The suite setup adds five priced dresses
 * to the standard content, writes it out and only then starts the server. Before a test body runs,
 * the dress page and the own user's shows are fetched through the module's own requests. The other
 * helpers put altered layouts in front of the generated ones and send touches straight to the
 * event dispatcher.
 */
#include "tests/support/PopupFixture.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/LayoutLoader.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "src/tools/ToolManager.h"
#include "tests/support/ServerSettings.h"
#include "tests/support/SingletonReset.h"

std::unique_ptr<testsupport::TempDir> PopupFixture::content;
std::unique_ptr<testsupport::TempDir> PopupFixture::stateDir;
std::unique_ptr<testsupport::DevServer> PopupFixture::server;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Searches depth first and erases only the first match; the node passed in is not tested itself,
// only its descendants. Erase() invalidates the list's iterators, so every level of the search
// returns as soon as something is gone.
bool removeNamed(rapidjson::Value& node, const std::string& name) {
    auto children = node.FindMember("children");
    if (children == node.MemberEnd() || !children->value.IsArray()) return false;
    auto& list = children->value;
    for (auto it = list.Begin(); it != list.End(); ++it) {
        auto n = it->FindMember("name");
        if (n != it->MemberEnd() && n->value.IsString() && name == n->value.GetString()) {
            list.Erase(it);
            return true;
        }
        if (removeNamed(*it, name)) return true;
    }
    return false;
}

}  // namespace

std::string PopupFixture::generated() { return std::string(MOREKA_BINARY_DIR) + "/content/generated/"; }

void PopupFixture::SetUpTestSuite() {
    content = std::make_unique<testsupport::TempDir>();
    stateDir = std::make_unique<testsupport::TempDir>();
    testsupport::DevContentFixture f = testsupport::DevContentFixture::standard(content->path());
    // For kCoins30 the arguments 30, 0, 0, 9, 1, 7 give a price of 30 coins, charm 9 and a 7-day
    // limit. Against its name, `forever` is 1 for the dresses with a limit and 0 for those
    // without.
    auto dress = [&f](int pid, int coin, int diamond, int lolipop, int charm, int forever, int vtime) {
        testsupport::DevContentFixture::Dress d;
        d.pid = pid;
        d.fid = 2;
        d.coin = coin;
        d.diamond = diamond;
        d.lolipop = lolipop;
        d.charm = charm;
        d.forever = forever;
        d.vtime = vtime;
        d.pname = "上衣 " + std::to_string(pid);
        d.iconUrl = "/icon/dress/" + std::to_string(pid) + ".png";
        d.resUrl = "/res/" + std::to_string(pid) + ".zip";
        if (pid == kDiamonds30) {
            d.saleIcon = "/icon/sale/sale_201.png";
            f.addFile(d.saleIcon, "sale badge of 201");
        }
        f.add(d);
        f.addFile(d.iconUrl, "icon of " + std::to_string(pid));
        f.addFile(d.resUrl, "package of " + std::to_string(pid));
    };
    dress(kDiamonds30, 0, 30, 0, 4, 0, 0);
    dress(kLollipops5, 0, 0, 5, 6, 0, 0);
    dress(kCoins30, 30, 0, 0, 9, 1, 7);
    dress(kOwnedLimited, 12, 0, 0, 3, 1, 7);
    dress(kOwnedForever, 0, 8, 0, 2, 0, 0);
    for (auto& u : f.users())
        if (u.uid == testsupport::kDevAccount.uid) {
            u.shows.push_back({kOwnedLimited, 0, 0, 0});
            u.shows.push_back({kOwnedForever, 0, 1, 0});
        }
    ASSERT_TRUE(f.write());
    server = std::make_unique<testsupport::DevServer>(content->path(), stateDir->path());
}

void PopupFixture::TearDownTestSuite() {
    // Stopped first, because its process works on the two folders released after it.
    server.reset();
    stateDir.reset();
    content.reset();
}

void PopupFixture::SetUp() {
    ASSERT_TRUE(server->running()) << server->error();
    ASSERT_TRUE(server->reset());
    // Saves the settings and resets the singletons, so it comes before the paths, the server
    // address and the scene are set up.
    _scope.begin();

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(dir.path());
    // Searched in this order: a layout in the override folder hides the generated one of the same
    // name.
    files->setSearchPaths({overrides.path(), dir.path(), generated() + "app/"});
    testsupport::useReferenceServer(server->baseUrl());

    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);

    // The type-2 page holds every fixture dress; the rest come with the same reply.
    bool listed = false;
    ZoneData::GetInstance()->updateDressPagsData(testsupport::kDevAccount.uid, 0, 2, [&] { listed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed; }, 30.0));
    // The callback carries no result, so a known price is checked to show that the catalogue's
    // data arrived.
    ASSERT_EQ(ZoneData::GetInstance()->getDressData(kDiamonds30).diamond, 30);
    ASSERT_TRUE(loadMyShows());
    // Drops the lines logged by the loading above, so a test sees only its own.
    log.clear();
}

bool PopupFixture::loadMyShows() {
    bool shown = false;
    UserDataList::GetInstance()->updateUserShows(testsupport::kDevAccount.uid, [&] { shown = true; });
    return testsupport::waitUntil([&] { return shown; }, 30.0);
}

void PopupFixture::TearDown() { _scope.end(); }

void PopupFixture::writeLayoutWithout(const std::string& layout, const std::string& without) {
    rapidjson::Document doc;
    // From the generated original, so removals never pile up; a test's own layout otherwise.
    const std::string original = generated() + "app/" + layout;
    doc.Parse(readFile(std::filesystem::exists(original) ? original : overrides.path() + layout).c_str());
    // Also catches a file that could not be read: its text is empty, which fails to parse and
    // leaves the document null.
    ASSERT_TRUE(doc.IsObject()) << layout;
    ASSERT_TRUE(removeNamed(doc, without)) << layout << " has no " << without;
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    const std::string target = overrides.path() + layout;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // layout is loaded again.
    std::ofstream(target, std::ios::binary | std::ios::trunc) << text.GetString();
    engine::LayoutLoader::getInstance()->purgeCache();
}

void PopupFixture::touch(engine::EventTouch::EventCode phase, const engine::Vec2& at) {
    engine::Director::getInstance()->getEventDispatcher()->injectTouch(phase, at);
}

// A tap at (100, 50) with `moved` (0, 30) sends BEGAN at (100, 50), then MOVED and ENDED at (100,
// 80). Without a displacement no MOVED is sent.
void PopupFixture::tap(const engine::Vec2& at, const engine::Vec2& moved) {
    touch(engine::EventTouch::EventCode::BEGAN, at);
    if (moved.x != 0 || moved.y != 0) touch(engine::EventTouch::EventCode::MOVED, at + moved);
    touch(engine::EventTouch::EventCode::ENDED, at + moved);
}

engine::Vec2 PopupFixture::centreOf(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}
