// The zone's type list, its dress pages and their icon queues, the chain's failures and the
// layout nodes it looks up.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "src/avatar/BaseArmature.h"
#include "src/common/MKSettings.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/popup/Indicator.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/UrlDownManager.h"
#include "tests/support/SingletonReset.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

using Touch = engine::Widget::TouchEventType;
// The picture a type button shows until its own icons are in. A button whose icons never arrive
// keeps it for both its normal and its pressed state.
const char* const kPlaceholder = "ui/zone/huanzhuang_0015_top_btn_1_01.png";

// The helpers read state back from the live widget tree, so the tests judge what the zone built
// and not what it was asked to build.
class ZoneListAndPagesTest : public ZoneSceneFixture {
protected:
    // A null sprite or one without a texture gives an empty string, so the comparison that follows
    // fails with a message and nothing is dereferenced.
    static std::string pictureOf(engine::Sprite* sprite) {
        return sprite && sprite->getTexture()
                   ? engine::TextureCache::getInstance()->getTextureFilePath(sprite->getTexture())
                   : std::string();
    }
    // The size check comes first because the subtraction is unsigned: with a shorter text it would
    // wrap round and compare() would throw. Comparing only the tail leaves out the folder in
    // front.
    static bool endsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    // A download queue hangs on its icon as a child node. Null can mean that it finished and
    // removed itself or that none was made, so callers also look at the picture, the file on disk
    // or the log.
    static UrlDownManager* queueOf(IconDress* icon) {
        for (engine::Node* child : icon->getChildren())
            if (auto* q = dynamic_cast<UrlDownManager*>(child)) return q;
        return nullptr;
    }
    // Buttons are found by name, which is the fid in decimal. Null means that no item has that
    // name or that the item is not a Button.
    static engine::Button* typeButton(ZoneScene* zone, int fid) {
        for (engine::Widget* item : zone->getListBtn()->getItems())
            if (item->getName() == std::to_string(fid)) return dynamic_cast<engine::Button*>(item);
        return nullptr;
    }
};

// Reads a JSON file, lets `edit` change it, writes it to `to`.
bool rewriteJson(const std::string& from, const std::string& to,
                 const std::function<void(rapidjson::Document&)>& edit) {
    std::ifstream in(from);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    // A source that could not be opened leaves the text empty, which is a parse error too, so a
    // wrong path also ends here and nothing is written.
    if (doc.HasParseError()) return false;
    edit(doc);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    // An output stream creates no folders, and the target may be a fresh temporary directory: for
    // csb/ZoneScene/ZoneScene.csb both folder levels have to be made first.
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::ofstream file(to);
    file << out.GetString();
    // False when the target could not be opened. The stream closes on return, so the caller can
    // read the copy straight away.
    return static_cast<bool>(file);
}

// Renames the first node called `name` in a layout tree.
bool renameNode(rapidjson::Value& node, const std::string& name, rapidjson::Document::AllocatorType& a) {
    // The search goes depth first, a node before its children, and stops at the first match, so
    // one call changes at most one node. False tells the caller that the name does not occur.
    if (!node.IsObject()) return false;
    if (node.HasMember("name") && node["name"].IsString() && name == node["name"].GetString()) {
        // The allocator overload copies the text, which it must, since the joined string dies at
        // the end of this statement. "SpBg" becomes "SpBgGone": the node and its children stay in
        // the tree, but a lookup by the old name no longer finds it.
        node["name"].SetString((name + "Gone").c_str(), a);
        return true;
    }
    if (node.HasMember("children") && node["children"].IsArray())
        for (auto& child : node["children"].GetArray())
            if (renameNode(child, name, a)) return true;
    return false;
}

}  // namespace

TEST_F(ZoneListAndPagesTest, TypeButtonsInAscendingFidWithTheirIconsAndTheCurrentOneDisabled) {
    // The icons of type 3 are missing on the server: its button keeps the placeholder.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/comm/icon/type/3", 404)));
    // The fault has to be in place before this call, because the opening itself fetches the type
    // icons.
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    const auto& items = zone->getListBtn()->getItems();
    ASSERT_EQ(items.size(), 10u);
    for (size_t i = 0; i < items.size(); ++i) {
        // The index stands for the expected order: item 0 must be named "1" and item 9 "10", so a
        // list sorted as text, with "10" right after "1", would fail.
        const int fid = static_cast<int>(i) + 1;
        SCOPED_TRACE(fid);
        auto* button = dynamic_cast<engine::Button*>(items[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), std::to_string(fid));
        if (fid == 3) {
            EXPECT_EQ(button->getNormalFile(), kPlaceholder);
            EXPECT_EQ(button->getPressedFile(), kPlaceholder);
        } else {
            // The expected path comes from the record store, where each fetched icon is noted
            // under a key such as fidIcon2 or fidLightIcon2. The button must use just that file.
            EXPECT_EQ(button->getNormalFile(),
                      PngDataBase::GetInstance()->selectDateBase("storagePath", "fidIcon" + std::to_string(fid)));
            const std::string light =
                PngDataBase::GetInstance()->selectDateBase("storagePath", "fidLightIcon" + std::to_string(fid));
            EXPECT_EQ(button->getPressedFile(), light);
            EXPECT_EQ(button->getDisabledFile(), light);
            EXPECT_TRUE(endsWith(light, "ui/icon/" + std::to_string(fid) + "_on.png")) << light;
        }
        // Type 1 is the current one after the opening. Its button is the only one that is disabled
        // and not bright.
        EXPECT_EQ(button->isEnabled(), fid != 1);
        EXPECT_EQ(button->isBright(), fid != 1);
    }
}

TEST_F(ZoneListAndPagesTest, ChoosingATypeBlocksTapsUntilItsPagesAreBuilt) {
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    // A copy, so that it still holds the state from before the taps when it is compared further
    // down.
    const std::map<int, int> box = zone->getShopBox();
    // Set after the opening, which requests the same path for the whole dress list. The 300 ms
    // keep the wait layer up long enough for the checks and the tap below it.
    delayReplies("/mkShow/getlist.html", 300, 1);
    // A real tap on the type-2 button; other phases do nothing.
    engine::Button* two = typeButton(zone, 2);
    ASSERT_NE(two, nullptr);
    zone->onTouchListBtn(two, Touch::BEGAN, 2);
    EXPECT_FALSE(zone->getWaitLayer()->isVisible());
    tap(centreOf(two));
    EXPECT_TRUE(log.contains("onTouchListBtn select dressType(fid) : 2"));
    EXPECT_EQ(zone->getCurFid(), 2);
    // The buttons switch at the tap, not when the reply comes: 2 is locked and 1 is released while
    // the request is still out.
    EXPECT_FALSE(two->isEnabled());
    EXPECT_TRUE(typeButton(zone, 1)->isEnabled());
    EXPECT_TRUE(typeButton(zone, 1)->isBright());
    ASSERT_TRUE(zone->getWaitLayer()->isVisible());
    // Under the indicator a tap on a dress of the old pages reaches nothing.
    IconDress* hair = iconOf(zone, 101);
    ASSERT_NE(hair, nullptr);
    // This must be a tap at a screen position. Calling the icon's handler directly would go round
    // the wait layer, which is what has to stop it.
    tap(centreOf(hair));
    EXPECT_EQ(zone->getShopBox(), box);
    EXPECT_FALSE(hair->isSelected());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !zone->getWaitLayer()->isVisible(); }, 30));
    ASSERT_NE(iconOf(zone, 201), nullptr) << "the pages show type 2";
    EXPECT_EQ(iconOf(zone, 101), nullptr);
    // The new pages have started their own icon downloads; they finish here and do not run on into
    // the teardown.
    ASSERT_TRUE(downloadsSettle());
}

TEST_F(ZoneListAndPagesTest, PagesPlaceFourIconsARowFromTheTopAndFetchTheirPictures) {
    // The picture of dress 101 cannot be fetched: it keeps the layout's picture and its queue.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/comm/icon/dress/101.png", 404)));
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    engine::PageView* pages = zone->getPageDress();
    const auto pageData = ZoneData::GetInstance()->getOneTypePageData(1);
    ASSERT_EQ(pages->getPageCount(), pageData.size());
    ASSERT_GE(pageData.size(), 2u);
    // The grid is worked out from the size of a built icon, so the test holds for any tile size
    // the layout gives.
    const float w = iconOf(zone, 101)->getContentSize().width, h = iconOf(zone, 101)->getContentSize().height;
    // The y axis points up, so the first row sits one icon height below the top edge of the page
    // and each further row is one height lower.
    const float top = pages->getContentSize().height - h;
    // Pages are matched by their order in the map and not by their key, since the keys are page
    // numbers and need not equal the view's index.
    size_t p = 0;
    for (const auto& [number, pids] : pageData) {
        for (size_t i = 0; i < pids.size(); ++i) {
            SCOPED_TRACE(pids[i]);
            IconDress* icon = iconOf(zone, pids[i]);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->getParent(), pages->getPages()[p]);
            // Integer arithmetic gives column and row: icon 3 has column 3, row 0 and lies at (3w,
            // top); icon 5 has column 1, row 1 and lies at (w, top - h).
            EXPECT_EQ(icon->getPosition(), engine::Vec2(w * (i % 4), top - h * (i / 4)));
        }
        ++p;
    }
    // The fifth icon of a page opens the second row at column 0.
    const std::vector<int> first = pageData.begin()->second;
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(iconOf(zone, first[3])->getPosition(), engine::Vec2(3 * w, top));
    EXPECT_EQ(iconOf(zone, first[4])->getPosition(), engine::Vec2(0, top - h));

    const std::string folder = dir.path() + "/" + ZoneData::GetInstance()->getIconPath();
    // A fetched picture: the queue removed itself and the picture shows.
    IconDress* fetched = iconOf(zone, 102);
    // A missing queue alone would also fit an icon that never had one, so the file on disk and the
    // shown picture are checked along with it.
    EXPECT_EQ(queueOf(fetched), nullptr);
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(folder + "102.png"));
    EXPECT_TRUE(endsWith(pictureOf(fetched->getIconSprite()), "icon/dress/102.png"))
        << pictureOf(fetched->getIconSprite());
    // A sale badge longer than one character is fetched into the same folder.
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(folder + "sale_2.png"));
    // The failed one.
    IconDress* failed = iconOf(zone, 101);
    // The queue leaves only when its files are in. With the single answer a 404 it stays attached,
    // its finished count stays 0, and the sprite is never given a new picture.
    ASSERT_NE(queueOf(failed), nullptr);
    EXPECT_EQ(queueOf(failed)->getFinishedCount(), 0);
    EXPECT_TRUE(endsWith(pictureOf(failed->getIconSprite()), "ui/common/icon_default.png"));

    // An empty type: a page view without pages.
    chooseType(zone, 42);
    // The old pages have to go even though no new ones replace them, and no icon of theirs may
    // remain as the selected one.
    EXPECT_EQ(pages->getPageCount(), 0u);
    EXPECT_EQ(zone->getSelectedIcon(), nullptr);
}

TEST_F(ZoneListAndPagesTest, IconQueuesTakeSaleBadgesOfTwoCharactersAndRefuseEscapingNames) {
    // A content of our own: dress 102 has a one-character sale badge, 104 a two-character one,
    // 105 an icon named "..".
    testsupport::TempDir content;
    std::filesystem::copy(generated() + "server", content.path(), std::filesystem::copy_options::recursive);
    // The copied content starts without saved state; the server below is given a separate, empty
    // state directory.
    std::filesystem::remove_all(content.path() + "state");
    ASSERT_TRUE(rewriteJson(generated() + "server/catalogue.json", content.path() + "catalogue.json",
                            [](rapidjson::Document& doc) {
                                for (auto& d : doc["dresses"].GetArray()) {
                                    const int pid = d["pid"].GetInt();
                                    // These calls take no allocator: the document only points at
                                    // the literals, which is fine because literals outlive it. A
                                    // string built at run time would need the allocator overload.
                                    if (pid == 102) d["saleIcon"].SetString("x");
                                    if (pid == 104) d["saleIcon"].SetString("ab");
                                    if (pid == 105) d["iconUrl"].SetString("/icon/dress/..");
                                }
                            }));
    testsupport::TempDir state;
    testsupport::DevServer own(content.path(), state.path());
    ASSERT_TRUE(own.running()) << own.error();
    MKSettings::current().apiBaseUrl = own.baseUrl();
    MKSettings::current().downloadBaseUrl = own.baseUrl();
    // Dropped after both addresses have changed, so the protocol object that serves the zone is
    // created with the new ones in place.
    IDSSingleton<MKHttpProtocl>::ResetForTests();

    runScene(ZoneScene::createScene());
    ZoneScene* zone = runningLayer<ZoneScene>();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(waitForChain(zone));
    // The queues are judged only after this wait. Before it, one still at work could not be told
    // from one whose file never arrives.
    ASSERT_TRUE(downloadsSettle());
    const struct {
        int pid;
        size_t items;  // files the queue holds
        bool queued;   // still attached (a file that never arrives)
    } cases[] = {
        {102, 1, false},  // one character: no sale item
        {104, 2, true},   // two characters: fetched, and the server has no such file
        {103, 2, false},  // a real sale badge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        IconDress* icon = iconOf(zone, c.pid);
        ASSERT_NE(icon, nullptr);
        UrlDownManager* queue = queueOf(icon);
        EXPECT_EQ(queue != nullptr, c.queued);
        // Items can be counted only while the queue is attached, so the number is compared for
        // dress 104: its picture and its badge make 2, and the badge that never comes holds the
        // queue there.
        if (queue) EXPECT_EQ(queue->getItemCount(), c.items);
    }
    // The icon named ".." is refused: no queue, one line, the layout's picture.
    EXPECT_EQ(queueOf(iconOf(zone, 105)), nullptr);
    EXPECT_TRUE(log.contains("zone: refused the icon file /icon/dress/.. of dress 105"));
    EXPECT_TRUE(endsWith(pictureOf(iconOf(zone, 105)->getIconSprite()), "ui/common/icon_default.png"));
    // The server and its directories are locals and are destroyed before the fixture's teardown
    // runs, so the zone is ended here while they still exist.
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);
}

TEST_F(ZoneListAndPagesTest, AFailedRequestEndsTheWaitAndLeavesTheZoneUsable) {
    const struct {
        const char* what;
        const char* path;
        int status;  // 0: the body is replaced by text that is no reply
        const char* line;
        // Whether the chain still counts as done. It does when only the type list fails; a failure
        // of the other three requests breaks it off.
        bool chainDone;
    } cases[] = {
        {"the whole dress list", "/mkShow/getlist.html", 500, "zone: the whole dress list did not arrive (500)", false},
        {"user info", "/sync/userinfo.html", 503, "zone: the user info did not arrive (503)", false},
        {"user shows", "/mkShow/getUserShows.html", 0, "zone: the user shows did not arrive (-1)", false},
        {"the type list", "/mkShow/getTypelist.html", 500, "zone: the type list did not arrive (500)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh session: the count of exactly one failure line below would
        // otherwise include the lines of the rows before.
        restartSession();
        testsupport::DevServerFault fault;
        fault.prefix = c.path;
        fault.status = c.status;
        // With status 0 the request itself succeeds and only the text is unusable. The zone then
        // reports -1 in place of an HTTP status.
        fault.replaceBody = c.status == 0;
        fault.body = "garbage";
        ASSERT_TRUE(server->setFault(fault));
        runScene(ZoneScene::createScene());
        ZoneScene* zone = runningLayer<ZoneScene>();
        ASSERT_NE(zone, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains(c.line); }, 30));
        ASSERT_TRUE(downloadsSettle());
        // One failed reply gives one line; a second would mean that a later step was still started
        // and failed as well.
        EXPECT_EQ(log.count("did not arrive"), 1u);
        EXPECT_FALSE(zone->getWaitLayer()->isVisible());
        // Checked apart from visibility, because a hidden layer that still takes touches would
        // swallow the tap on the back button below.
        EXPECT_FALSE(zone->getWaitLayer()->isTouchEnabled());
        EXPECT_EQ(zone->isChainDone(), c.chainDone);
        // Nothing else of the chain ran for that reply.
        if (!c.chainDone) EXPECT_EQ(zone->getArmature(), nullptr);
        // The back button answers (the idle scene is the layer above's; none is set here).
        tap(centreOf(zone->getBtnBack()));
        EXPECT_TRUE(log.contains("zone: no idle scene to go back to"));
    }
}

TEST_F(ZoneListAndPagesTest, AFailedTypeChoiceIsRetriedByTheNext) {
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    // Set after the opening, which needs the same path. The last argument limits the fault to one
    // reply, so the second choice of type 2 gets a real answer.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/mkShow/getlist.html", 500, 1)));
    zone->onTouchListBtn(nullptr, Touch::ENDED, 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !zone->getWaitLayer()->isVisible(); }, 30));
    EXPECT_TRUE(log.contains("zone: the dress list did not arrive (500)"));
    EXPECT_NE(iconOf(zone, 101), nullptr) << "the old pages stay";
    // The same type is chosen again on purpose: the failed attempt must not leave type 2 marked as
    // already loaded or in progress.
    chooseType(zone, 2);
    EXPECT_NE(iconOf(zone, 201), nullptr);
}

TEST_F(ZoneListAndPagesTest, EachMissingLayoutNodeIsNamedOnceAndSkipped) {
    const struct {
        const char* layout;
        const char* node;
    } cases[] = {
        {"csb/ZoneScene/ZoneScene.csb", "NodeScroll"}, {"csb/ZoneScene/ZoneScene.csb", "SpBg"},
        {"csb/ZoneScene/ZoneScene.csb", "BtnBack"},    {"csb/ZoneScene/ZoneScene.csb", "ListBtn"},
        {"csb/ZoneScene/ZoneScene.csb", "PageDress"},  {"csb/ZoneScene/ZoneScene.csb", "BtnBuy"},
        {"csb/ZoneScene/ZoneScene.csb", "BtnCapture"}, {"csb/ZoneScene/ZoneScene.csb", "NodeBuy"},
        {"csb/ZoneScene/ZoneScene.csb", "LabNum"},     {"csb/ZoneScene/ZoneScene.csb", "NodeRole"},
        {"csb/ZoneScene/ZoneScene.csb", "LabMoney"},   {"csb/Common/DressIcon.csb", "ImgBg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        restartSession();
        testsupport::TempDir layouts;
        // An ASSERT inside the lambda leaves only the lambda, so the file is still written if the
        // node is not found, but the failure is recorded against the test.
        ASSERT_TRUE(
            rewriteJson(generated() + "app/" + c.layout, layouts.path() + c.layout,
                        [&](rapidjson::Document& doc) { ASSERT_TRUE(renameNode(doc, c.node, doc.GetAllocator())); }));
        // The first match wins: the edited layout hides the one of the same name under app/, and
        // all other files are still found there.
        engine::FileUtils::getInstance()->setSearchPaths({layouts.path(), generated() + "app/", dir.path()});
        // Posted work (the record store's batched commit) runs before the stores go.
        testsupport::stepFrames(1);
        // Done after the search paths have changed, so whatever the singletons load next is looked
        // up with the edited layout in front.
        testsupport::resetSingletons();
        runScene(ZoneScene::createScene());
        ZoneScene* zone = runningLayer<ZoneScene>();
        ASSERT_NE(zone, nullptr);
        ASSERT_TRUE(waitForChain(zone));
        ASSERT_TRUE(downloadsSettle());
        // The zone names it once; each dress tile built from the icon layout names it too.
        const std::string line = std::string("zone: layout ") + c.layout + " has no node " + c.node;
        // Exactly one even for ImgBg, whose layout is used for every dress tile: the tiles' own
        // lines lack this wording, and the next check allows for them.
        EXPECT_EQ(log.count(line), 1u);
        EXPECT_EQ(log.count("has no node"), log.count(std::string(" has no node ") + c.node))
            << "only the missing node is named";
        // Every control still there answers without a crash.
        if (IconDress* icon = iconOf(zone, 101)) tapDress(zone, 101);
        // The handlers are called directly with no sender, because the control that would normally
        // call them may be the very node taken away in this row.
        zone->onTouchShopBox(nullptr, Touch::ENDED);
        zone->onTouchScreenCapture(nullptr, Touch::ENDED);
        zone->onTouchListBtn(nullptr, Touch::ENDED, 2);
        // The type choice must end its wait even in the row without PageDress, where there is no
        // page view to fill.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !zone->getWaitLayer()->isVisible(); }, 30));
        testsupport::stepFrames(2);
        runScene(engine::Scene::create());
        testsupport::stepFrames(1);
        // The temporary layout directory is deleted at the end of this iteration, so it must leave
        // the search paths before that.
        engine::FileUtils::getInstance()->setSearchPaths({generated() + "app/", dir.path()});
        // Posted work (the record store's batched commit) runs before the stores go.
        testsupport::stepFrames(1);
        // Reset once more, so that nothing loaded while the edited layout was in front carries
        // over into the next row or test.
        testsupport::resetSingletons();
    }
}

TEST_F(ZoneListAndPagesTest, APackageMemberTheCatalogueLacksNeverEntersTheBoxOrTheAvatar) {
    testsupport::TempDir content;
    std::filesystem::copy(generated() + "server", content.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(content.path() + "state");
    ASSERT_TRUE(rewriteJson(generated() + "server/catalogue.json", content.path() + "catalogue.json",
                            [](rapidjson::Document& doc) {
                                for (auto& d : doc["dresses"].GetArray()) {
                                    if (d["pid"].GetInt() != 901) continue;
                                    // The value is built with the document's allocator and moved
                                    // into the array by PushBack, so the document owns it
                                    // afterwards and the local is left empty.
                                    rapidjson::Value member(rapidjson::kObjectType);
                                    member.AddMember("propid", 99999, doc.GetAllocator());
                                    d["packages"].PushBack(member, doc.GetAllocator());
                                }
                            }));
    testsupport::TempDir state;
    testsupport::DevServer own(content.path(), state.path());
    ASSERT_TRUE(own.running()) << own.error();
    MKSettings::current().apiBaseUrl = own.baseUrl();
    MKSettings::current().downloadBaseUrl = own.baseUrl();
    IDSSingleton<MKHttpProtocl>::ResetForTests();

    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    chooseType(zone, 9);
    tapDress(zone, 901);
    ASSERT_TRUE(downloadsSettle());
    // The four known members and the package; the unknown member is left out everywhere.
    EXPECT_EQ(zone->getShopBox().count(0), 0u);
    for (const auto& [fid, pid] : zone->getShopBox()) EXPECT_NE(pid, 0) << "fid " << fid;
    EXPECT_EQ(zone->getShopBox().at(9), 901);
    // The package counts as one purchase, however many members it puts on the avatar.
    EXPECT_EQ(zone->getBuyDressCount(), 1);
    EXPECT_EQ(zone->getShopBoxNum(), 9);
    EXPECT_EQ(zone->getArmature()->getSkinData().count("0"), 0u);
    EXPECT_FALSE(log.contains("dress fid:0 pid:0"));
    // A known member must be in the log. Without this check the line before would also pass if no
    // member had been put on at all.
    EXPECT_TRUE(log.contains("dress fid:6 pid:601"));
    // The zone goes while the test's own server and directories, all locals of this function, are
    // still alive.
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);
}
