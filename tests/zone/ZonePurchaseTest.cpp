// Buying and saving from the dress-up zone against the reference server: the checkout, the buy
// and save requests on the wire, the wallet and the outfit afterwards, and the refusals.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/net/MKBase64.h"
#include "src/net/MKHttpClient.h"
#include "src/popup/IconDress.h"
#include "src/popup/ShopWindow.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

const char* const kBuyPath = "/mkShow/buyShow.html";
const char* const kSavePath = "/mkShow/saveShow.html";

class ZonePurchaseTest : public ZoneSceneFixture {
protected:
    // The zone with two unowned dresses tried on: 501 (1 lollipop) and 802 (30 coins).
    ZoneScene* zoneWithTwoUnowned() {
        ZoneScene* zone = openZone();
        if (!zone) return nullptr;
        chooseType(zone, 5);
        tapDress(zone, 501);
        chooseType(zone, 8);
        tapDress(zone, 802);
        EXPECT_EQ(zone->getBuyDressCount(), 2);
        return zone;
    }
    static ShopWindow* shopWindowOf(ZoneScene* zone) {
        for (engine::Node* child : zone->getChildren())
            if (auto* w = dynamic_cast<ShopWindow*>(child)) return w;
        return nullptr;
    }
    static engine::Button* windowButton(ShopWindow* window, const char* name) {
        engine::Node* bg = window->getPanel()->getChildByName("background");
        return bg ? dynamic_cast<engine::Button*>(bg->getChildByName(name)) : nullptr;
    }
    // Taps the buy button of the zone, then `button` of the checkout `times` times.
    ShopWindow* checkout(ZoneScene* zone, const char* button, int times = 1) {
        tap(centreOf(zone->getBtnBuy()));
        ShopWindow* window = shopWindowOf(zone);
        EXPECT_NE(window, nullptr) << "no checkout opened";
        if (!window) return nullptr;
        // The window pops in over 0.2 s.
        testsupport::stepFrames(6);
        engine::Button* b = windowButton(window, button);
        EXPECT_NE(b, nullptr);
        for (int i = 0; i < times && b; ++i) tap(centreOf(b));
        return window;
    }
    std::string showStrOf(const std::string& path) {
        for (const auto& r : server->requests()) {
            if (r.path != path) continue;
            const size_t at = r.target.find("showStr=");
            return at == std::string::npos ? "" : r.target.substr(at + 8);
        }
        return "";
    }
    static std::string encodedReply(const std::string& json) { return MKBase64::GetInstance()->encode(json); }
    // The zone with two unowned dresses tried on, `fault` set once on `path`, the request record
    // cleared, and the checkout's "buy" tapped.
    ZoneScene* buyWithFault(const char* path, testsupport::DevServerFault fault) {
        ZoneScene* zone = zoneWithTwoUnowned();
        if (!zone) return nullptr;
        fault.prefix = path;
        fault.times = 1;
        EXPECT_TRUE(server->setFault(fault));
        EXPECT_TRUE(server->clearRequests());
        checkout(zone, "buy");
        return zone;
    }
};

}  // namespace

TEST_F(ZonePurchaseTest, BuyingTwoUnownedDressesPaysSavesAndDressesTheAvatar) {
    ZoneScene* zone = zoneWithTwoUnowned();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(server->clearRequests());
    // Two taps on "buy" during the window's shrink: one purchase.
    checkout(zone, "buy", 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kSavePath) == 1; }, 30));
    testsupport::stepFrames(12);
    EXPECT_EQ(requestsTo(kBuyPath), 1u);
    EXPECT_EQ(showStrOf(kBuyPath), "501|802");
    EXPECT_EQ(showStrOf(kSavePath), "103|204|302|-4|501|601|701|802|-9");
    EXPECT_TRUE(log.contains("requestBuyShow"));
    EXPECT_TRUE(log.contains("requestSaveShow"));
    EXPECT_EQ(shopWindowOf(zone), nullptr) << "the checkout closes";

    // The save's reply re-dresses the avatar from the server's shows.
    UserData* me = UserDataList::GetInstance()->getMyUserData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return me->isDressSkin(501) && me->isDressSkin(802); }, 30));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dressedAs(zone->getArmature(), kGirl) && downloadsSettle(); }, 30));
    EXPECT_EQ(chosen(zone, 5), "501");
    EXPECT_EQ(chosen(zone, 8), "802");
    // The count is kept after the purchase; the price badge follows ownership.
    EXPECT_EQ(zone->getBuyDressCount(), 2);

    // The server's wallet dropped by the two prices and its next shows list both worn.
    bool fetched = false;
    UserDataList::GetInstance()->updateUserData(kGirl, [&] { fetched = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return fetched; }, 30));
    EXPECT_EQ(me->getUserData().gold, 500 - 30);
    EXPECT_EQ(me->getUserData().lollipop, 12 - 1);
    EXPECT_EQ(me->getUserData().diamond, 60);
    fetched = false;
    UserDataList::GetInstance()->updateUserShows(kGirl, [&] { fetched = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return fetched; }, 30));
    EXPECT_TRUE(me->isDressSkin(501));
    EXPECT_TRUE(me->isDressSkin(802));
    EXPECT_TRUE(me->isDressSkin(103));
}

struct ReplyFault {
    const char* what;
    const char* path;
    bool refusal;  // the body is a refusal with code 4, else "garbage"
    size_t saves;
};

// Test names show the case, not the record's bytes.
void PrintTo(const ReplyFault& fault, std::ostream* out) { *out << fault.what; }

class ZonePurchaseReplyTest : public ZonePurchaseTest, public ::testing::WithParamInterface<ReplyFault> {};

TEST_P(ZonePurchaseReplyTest, KeepsTheBoxAndTheChosenDresses) {
    const ReplyFault& c = GetParam();
    ZoneScene* zone = zoneWithTwoUnowned();
    ASSERT_NE(zone, nullptr);
    const std::map<int, int> box = zone->getShopBox();
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::replaced(
        c.path, c.refusal ? encodedReply("{\"code\":4,\"msg\":\"not%20enough\"}") : "garbage")));
    ASSERT_TRUE(server->clearRequests());
    checkout(zone, "buy");
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kBuyPath) == 1; }, 30));
    if (c.refusal) {
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return log.contains("zone: the purchase was refused (code 4)"); }, 30));
        // The reply's text is logged as it came.
        EXPECT_TRUE(log.contains("{\"code\":4,"));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kSavePath) == c.saves; }, 30));
    // Every reply has come (a purchase that did not go through sends nothing after its reply).
    ASSERT_TRUE(testsupport::waitUntil([] { return MKHttpClient::GetInstance()->requestsInFlight() == 0; }, 30));
    if (c.saves) {
        // The save's reply has come when the zone logged it: a line after the request's own.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const std::vector<std::string> lines = log.texts();
                for (size_t i = 0; i < lines.size(); ++i)
                    if (lines[i].find("getRequest url: ") == 0 && lines[i].find(kSavePath) != std::string::npos)
                        return i + 1 < lines.size();
                return false;
            },
            30));
    }
    ASSERT_TRUE(downloadsSettle());
    testsupport::stepFrames(12);
    EXPECT_EQ(requestsTo(kSavePath), c.saves);
    EXPECT_EQ(zone->getShopBox(), box);
    // The chosen dresses still show on the avatar.
    EXPECT_EQ(chosen(zone, 5), "501");
    EXPECT_EQ(chosen(zone, 8), "802");
}

INSTANTIATE_TEST_SUITE_P(Replies, ZonePurchaseReplyTest,
                         ::testing::Values(ReplyFault{"buyReplyNotJson", kBuyPath, false, 0},
                                           ReplyFault{"saveReplyNotParsed", kSavePath, false, 1},
                                           ReplyFault{"refusedBuy", kBuyPath, true, 0}),
                         [](const ::testing::TestParamInfo<ReplyFault>& info) { return std::string(info.param.what); });

TEST_F(ZonePurchaseTest, CancelLogsAndSendsNothing) {
    ZoneScene* zone = zoneWithTwoUnowned();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(server->clearRequests());
    ShopWindow* window = checkout(zone, "cancel");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(log.contains("cancle buy"));
    testsupport::stepFrames(12);
    EXPECT_EQ(shopWindowOf(zone), nullptr);
    EXPECT_EQ(requestsTo(kBuyPath), 0u);
    EXPECT_EQ(requestsTo(kSavePath), 0u);
}

namespace {

// The server's answer to the buy, and the one line the zone gives for it.
struct BuyFault {
    const char* what;
    testsupport::DevServerFault fault;
    const char* line;
};

testsupport::DevServerFault replaced(const std::string& body) {
    testsupport::DevServerFault f;
    f.replaceBody = true;
    f.body = body;
    return f;
}

testsupport::DevServerFault encodedBody(const std::string& json) {
    return replaced(MKBase64::GetInstance()->encode(json));
}

const char* const kNotEncoded =
    "zone: the purchase did not go through (an empty reply, or one not in the reply "
    "encoding); nothing is saved";

}  // namespace

TEST_F(ZonePurchaseTest, ABuyReplyThatDoesNotSayBoughtSavesNothingAndTheZoneBuysAgain) {
    testsupport::DevServerFault truncated, failed;
    truncated.truncate = true;
    failed.status = 500;
    const BuyFault cases[] = {
        {"an HTML page", replaced("<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>"), kNotEncoded},
        {"an empty body", replaced(""), kNotEncoded},
        {"a plain-JSON refusal", replaced("{\"code\":-3,\"msg\":\"uid%20or%20showStr\"}"), kNotEncoded},
        {"a JSON array", encodedBody("[1,2]"),
         "zone: the purchase did not go through (a reply that is not a JSON object); nothing is saved"},
        {"a code that is text", encodedBody("{\"code\":\"0\"}"),
         "zone: the purchase did not go through (a reply without an integer code); nothing is saved"},
        {"encoded text that is not JSON", encodedBody("<html>busy</html>"),
         "zone: the purchase did not go through (a reply that is not JSON ("},
        {"an encoded JSON cut short", encodedBody("{\"code\":0,\"userShows\":[{\"pid\":501,"),
         "zone: the purchase did not go through (a reply that is not JSON ("},
        {"an encoded refusal", encodedBody("{\"code\":-6,\"msg\":\"short\"}"),
         "zone: the purchase was refused (code -6); nothing is saved"},
        {"a body cut short on the wire", truncated, "zone: the purchase did not go through (no reply, "},
        {"an HTTP error", failed, "zone: the purchase did not go through (no reply, 500); nothing is saved"},
    };
    UserData* me = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restartSession();
        ZoneScene* zone = buyWithFault(kBuyPath, c.fault);
        ASSERT_NE(zone, nullptr);
        me = UserDataList::GetInstance()->getMyUserData();
        // The box as the two try-ons left it.
        const std::map<int, int> box = {{1, 103}, {2, 204}, {3, 302}, {4, -4}, {5, 501},
                                        {6, 601}, {7, 701}, {8, 802}, {9, -9}};
        ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains(c.line); }, 30)) << c.line;
        ASSERT_TRUE(testsupport::waitUntil([] { return MKHttpClient::GetInstance()->requestsInFlight() == 0; }, 30));
        ASSERT_TRUE(downloadsSettle());
        testsupport::stepFrames(12);
        // One line, nothing saved, the box, the count and the avatar as they were.
        EXPECT_EQ(log.count("zone: the purchase"), 1u);
        EXPECT_EQ(requestsTo(kBuyPath), 1u);
        EXPECT_EQ(requestsTo(kSavePath), 0u);
        EXPECT_EQ(zone->getShopBox(), box);
        EXPECT_EQ(zone->getBuyDressCount(), 2);
        EXPECT_EQ(chosen(zone, 5), "501");
        EXPECT_EQ(chosen(zone, 8), "802");
        // The server still has the outfit the user wore.
        bool fetched = false;
        UserDataList::GetInstance()->updateUserShows(kGirl, [&] { fetched = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return fetched; }, 30));
        for (int pid : {103, 204, 302, 601, 701}) EXPECT_TRUE(me->isDressSkin(pid)) << pid;
        EXPECT_FALSE(me->isDressSkin(501));
        EXPECT_FALSE(me->isDressSkin(802));

        // The zone is usable: the next buy goes through and saves.
        ASSERT_TRUE(server->clearRequests());
        checkout(zone, "buy");
        ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kSavePath) == 1; }, 30));
        ASSERT_TRUE(testsupport::waitUntil([&] { return me->isDressSkin(501) && me->isDressSkin(802); }, 30));
        ASSERT_TRUE(downloadsSettle());
        EXPECT_EQ(showStrOf(kSavePath), "103|204|302|-4|501|601|701|802|-9");
        EXPECT_EQ(chosen(zone, 5), "501");
    }
}

TEST_F(ZonePurchaseTest, ABuyStalledWhenTheZoneIsLeftSavesNothingAndTheNextZoneWearsTheOldOutfit) {
    testsupport::DevServerFault stall;
    stall.stallMs = 400;
    ZoneScene* zone = buyWithFault(kBuyPath, stall);
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kBuyPath) == 1; }, 30));
    // The zone goes while the reply hangs, as when the host ends the module's scenes.
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);
    ASSERT_TRUE(testsupport::waitUntil([] { return MKHttpClient::GetInstance()->requestsInFlight() == 0; }, 30));
    ASSERT_TRUE(downloadsSettle());
    EXPECT_EQ(requestsTo(kSavePath), 0u);
    EXPECT_FALSE(log.contains("zone: the purchase"));

    // A module that starts again knows nothing of the try-on: the avatar wears the saved outfit.
    IDSSingleton<UserDataList>::ResetForTests();
    zone = openZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dressedAs(zone->getArmature(), kGirl) && downloadsSettle(); }, 30));
    EXPECT_EQ(chosen(zone, 1), "103");
    EXPECT_NE(chosen(zone, 5), "501");
    EXPECT_NE(chosen(zone, 8), "802");
    EXPECT_EQ(requestsTo(kSavePath), 0u);
}

TEST_F(ZonePurchaseTest, APurchaseWhoseSaveFailedShowsWhatTheServerHolds) {
    testsupport::DevServerFault unavailable;
    unavailable.status = 503;
    ZoneScene* zone = buyWithFault(kSavePath, unavailable);
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return log.contains("zone: the outfit was not saved (no reply, 503); the zone shows what the server holds");
        },
        30));
    UserData* me = UserDataList::GetInstance()->getMyUserData();
    // Bought but not worn: the user's data comes again and the zone shows it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return me->isHadSkin(501) && me->isHadSkin(802); }, 30));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dressedAs(zone->getArmature(), kGirl) && downloadsSettle(); }, 30));
    testsupport::stepFrames(2);
    EXPECT_FALSE(me->isDressSkin(501));
    EXPECT_EQ(
        zone->getShopBox(),
        (std::map<int, int>{{1, 103}, {2, 204}, {3, 302}, {4, -4}, {5, -5}, {6, 601}, {7, 701}, {8, -8}, {9, -9}}));
    EXPECT_EQ(zone->getBuyDressCount(), 0);
    EXPECT_NE(chosen(zone, 5), "501");
    EXPECT_NE(chosen(zone, 8), "802");
    // The shown type's icons are built again: 802 is owned now.
    IconDress* bought = iconOf(zone, 802);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->getPriceBadge(), nullptr);
    auto* money = dynamic_cast<engine::Text*>(zone->getChildren()[0]->getChildByName("LabMoney"));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->getString(), "gold:470 \n diamond:60 \n lollipop:11");
    EXPECT_EQ(requestsTo(kSavePath), 1u);
}
