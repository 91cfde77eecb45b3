// The order the zone's pictures are fetched in, on one download worker with the server holding
// the first picture so that the rest wait: the icons of the current page go before those of its
// neighbours, also after the page turned while they waited, and each type-button picture is
// fetched once however many buttons name it and however often the bar is built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "devserver/format/DevContent.h"
#include "devserver/format/DevContentWriter.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "src/common/MKSettings.h"
#include "src/data/DressTypeData.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/zone/ZoneTypeBar.h"
#include "tests/zone/SyntheticCatalogue.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

// 50 dresses of the first type: 7 pages.
constexpr int kDresses = 400;
const char* const kIconPrefix = "/comm/icon/dress/";
const char* const kTypePrefix = "/comm/icon/type/";
// Long enough for the zone to queue and turn its pages behind the held request on a loaded
// machine, short of the download's stall limit.

class ZoneFetchOrderBase : public ZoneSceneFixture {
protected:
    static void SetUpTestSuite() {
        ZoneSceneFixture::SetUpTestSuite();
        catalogue = std::make_unique<SyntheticCatalogue>(kDresses, shareTypePictures);
    }
    static void TearDownTestSuite() {
        catalogue.reset();
        ZoneSceneFixture::TearDownTestSuite();
    }
    void SetUp() override {
        ZoneSceneFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(catalogue->use());
        MKSettings::current().downloadWorkers = 1;
    }

    // Type 2 shows type 1's two pictures and type 3 type 1's highlighted one as its normal one.
    static bool shareTypePictures(const std::string& content) {
        DevContent records;
        std::string error;
        if (!DevContent::load(content, records, error)) return false;
        const DevType* first = nullptr;
        for (const DevType& t : records.types)
            if (t.fid == 1) first = &t;
        if (!first) return false;
        const DevType one = *first;
        for (DevType& t : records.types) {
            if (t.fid == 2) {
                t.icon = one.icon;
                t.lightIcon = one.lightIcon;
            }
            if (t.fid == 3) t.icon = one.lightIcon;
        }
        for (const DevType& t : records.types) {
            typePictures.insert("/comm" + t.icon);
            typePictures.insert("/comm" + t.lightIcon);
        }
        std::ofstream out(content + "catalogue.json", std::ios::binary | std::ios::trunc);
        out << DevContentWriter::catalogueJson(records);
        return static_cast<bool>(out);
    }

    // The next request under `prefix` is held at the server until release().
    static void hold(const std::string& prefix) {
        ASSERT_TRUE(catalogue->server().setFault(testsupport::DevServerFault::held(prefix, 1)));
    }
    static void release() { ASSERT_TRUE(catalogue->server().clearFaults()); }
    // The paths requested under `prefix`, in the order they reached the server.
    static std::vector<std::string> requestedUnder(const std::string& prefix) { return catalogue->pathsUnder(prefix); }
    // Until the chain ended and every type button's fetches answered, and then no download is
    // left and nothing posted is undelivered.
    static bool quiet(ZoneScene* zone) {
        const bool answered = testsupport::waitUntil(
            [&] {
                const size_t types = DressTypeData::GetInstance()->getDressTypeMap().size();
                return types > 0 && zone->getTypeIconsAnswered() == static_cast<int>(types);
            },
            30);
        return answered && downloadsSettle();
    }

    static std::unique_ptr<SyntheticCatalogue> catalogue;
    static std::set<std::string> typePictures;
};

std::unique_ptr<SyntheticCatalogue> ZoneFetchOrderBase::catalogue;
std::set<std::string> ZoneFetchOrderBase::typePictures;

// Pages turned to, one frame apart, while the first icon picture is held.
struct Turns {
    const char* name;
    std::vector<int> pages;
};
void PrintTo(const Turns& turns, std::ostream* out) { *out << turns.name; }

class ZoneFetchOrderTest : public ZoneFetchOrderBase, public ::testing::WithParamInterface<Turns> {
protected:
    // The page index of each dress of the first type.
    static std::map<int, int> pageOfDress() {
        std::map<int, int> pages;
        int index = 0;
        for (const auto& [number, pids] : ZoneData::GetInstance()->getOneTypePageData(1)) {
            for (int pid : pids) pages[pid] = index;
            ++index;
        }
        return pages;
    }
    static int pidOf(const std::string& path) {
        const std::string name = path.substr(std::string(kIconPrefix).size());
        return std::atoi(name.substr(0, name.find('.')).c_str());
    }
};

TEST_P(ZoneFetchOrderTest, TheCurrentPagesIconsAreRequestedBeforeItsNeighbours) {
    const std::vector<int>& turns = GetParam().pages;
    hold(kIconPrefix);
    ASSERT_TRUE(catalogue->server().clearRequests());
    runScene(ZoneScene::createScene());
    ZoneScene* zone = runningLayer<ZoneScene>();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(waitForChain(zone));
    // The held picture is on the server: the single worker stays on it, every other download
    // waits.
    ASSERT_TRUE(testsupport::waitUntil([] { return requestedUnder(kIconPrefix).size() == 1; }, 30));
    engine::PageView* pages = zone->getPageDress();
    ASSERT_EQ(pages->getPageCount(), 7u);
    for (int page : turns) {
        pages->setCurrentPageIndex(page);
        testsupport::stepFrames(1);
    }
    const int current = turns.empty() ? 0 : turns.back();
    // While the held picture's page is near, its download keeps the worker; a page released
    // abandons it, and the worker goes on with the pages near the current one.
    if (current <= 1)
        ASSERT_EQ(requestedUnder(kIconPrefix).size(), 1u) << "the held picture was answered before the pages turned";
    release();
    ASSERT_TRUE(quiet(zone));

    const std::map<int, int> pageOf = pageOfDress();
    std::vector<int> order;
    std::set<int> pids;
    for (const std::string& path : requestedUnder(kIconPrefix)) {
        const int pid = pidOf(path);
        ASSERT_EQ(pageOf.count(pid), 1u) << path;
        EXPECT_TRUE(pids.insert(pid).second) << path << " requested twice";
        order.push_back(pageOf.at(pid));
    }
    // The held one is the first icon of the page shown at the opening.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), 0);
    // Then every icon of the current page, then those of its neighbours only: a page released
    // while its icons waited sends none of them.
    const size_t onCurrent = ZoneData::GetInstance()->getOneTypePageData(1).begin()->second.size() - (current == 0);
    size_t n = 1;
    while (n < order.size() && order[n] == current) ++n;
    EXPECT_EQ(n - 1, onCurrent) << "current page " << current;
    for (size_t i = n; i < order.size(); ++i) {
        EXPECT_NE(order[i], current) << "request " << i;
        EXPECT_EQ(std::abs(order[i] - current), 1) << "request " << i << " is of page " << order[i];
    }
    // Both neighbours' icons were requested, after the current page's.
    EXPECT_GT(order.size(), n) << "no neighbour was fetched";
}

INSTANTIATE_TEST_SUITE_P(ZoneFetchOrder, ZoneFetchOrderTest,
                         ::testing::Values(Turns{"Opening", {}}, Turns{"ToTheNeighbour", {1}},
                                           Turns{"PastTheNeighbour", {2}}, Turns{"OneByOne", {1, 2}},
                                           Turns{"Away", {4}}),
                         [](const ::testing::TestParamInfo<Turns>& info) { return std::string(info.param.name); });

using ZoneFetchOrderTypeTest = ZoneFetchOrderBase;

TEST_F(ZoneFetchOrderTypeTest, EachTypePictureIsRequestedOnceHoweverManyButtonsAndBarsNameIt) {
    // A first bar, left while the first type picture is held.
    hold(kTypePrefix);
    ASSERT_TRUE(catalogue->server().clearRequests());
    runScene(ZoneScene::createScene());
    ZoneScene* zone = runningLayer<ZoneScene>();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(waitForChain(zone));
    ASSERT_TRUE(testsupport::waitUntil([] { return requestedUnder(kTypePrefix).size() == 1; }, 30));
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);

    // A second bar built while that picture is still on its way.
    runScene(ZoneScene::createScene());
    zone = runningLayer<ZoneScene>();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(waitForChain(zone));
    const size_t types = DressTypeData::GetInstance()->getDressTypeMap().size();
    ASSERT_TRUE(testsupport::waitUntil([&] { return zone->getListBtn()->getItems().size() == types; }, 30));
    ASSERT_EQ(requestedUnder(kTypePrefix).size(), 1u) << "the held picture was answered before the second bar";
    release();
    ASSERT_TRUE(quiet(zone));
    std::map<std::string, int> times;
    for (const std::string& path : requestedUnder(kTypePrefix)) ++times[path];
    std::set<std::string> requested;
    for (const auto& [path, count] : times) {
        EXPECT_EQ(count, 1) << path;
        requested.insert(path);
    }
    EXPECT_EQ(requested, typePictures);
    // The buttons that name another type's picture show it.
    auto button = [&](int fid) -> engine::Button* {
        for (engine::Widget* item : zone->getListBtn()->getItems())
            if (item->getName() == std::to_string(fid)) return dynamic_cast<engine::Button*>(item);
        return nullptr;
    };
    ASSERT_NE(button(1), nullptr);
    ASSERT_NE(button(2), nullptr);
    ASSERT_NE(button(3), nullptr);
    EXPECT_NE(button(1)->getNormalFile(), ZoneTypeBar::kPlaceholder);
    EXPECT_EQ(button(2)->getNormalFile(), button(1)->getNormalFile());
    EXPECT_EQ(button(2)->getDisabledFile(), button(1)->getDisabledFile());
    EXPECT_EQ(button(3)->getNormalFile(), button(1)->getDisabledFile());

    // A third bar, after every picture came: none is requested again.
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);
    ASSERT_TRUE(downloadsSettle());
    ASSERT_TRUE(catalogue->server().clearRequests());
    ZoneScene* third = openZone();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(requestedUnder(kTypePrefix), std::vector<std::string>());
}

}  // namespace
