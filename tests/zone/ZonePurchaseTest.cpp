// Buying and saving from the dress-up zone against the reference server: the checkout, the buy
// and save requests on the wire, the wallet and the outfit afterwards, and the refusals.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/Button.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/net/MKBase64.h"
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
                         ::testing::Values(ReplyFault{"buyReplyNotJson", kBuyPath, false, 1},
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
