// The shop box as a value: placeholders, counting, the buy button's list, the save's ids and the
// totals per currency, without a scene.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "src/data/DressData.h"
#include "src/zone/ShopBox.h"

namespace {

// A box whose user owns `owned`.
ShopBox boxOwning(std::set<int> owned) {
    // The set is captured by value, so the rule still works after this function has returned and
    // in copies of the box.
    ShopBox box([owned](int pid) { return owned.count(pid) != 0; });
    // A new box has no entries; reset() puts in the nine placeholders that most cases start from.
    box.reset();
    return box;
}

// What reset() must produce: each type from 1 to 9 holds its own number negated. Type 10, the
// background, has no placeholder.
const std::map<int, int> kPlaceholders = {{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5},
                                          {6, -6}, {7, -7}, {8, -8}, {9, -9}};

// Only the pid and the price fields are set; the type keeps its default, because the cases pass
// the fid to add() themselves.
DressData priced(int pid, int priceType, int price) {
    DressData d;
    d.pid = pid;
    d.priceType = priceType;
    d.price = price;
    return d;
}

}  // namespace

TEST(ShopBoxTest, ResetEntersNinePlaceholdersAndKeepsOtherEntries) {
    ShopBox box = boxOwning({});
    EXPECT_EQ(box.entries(), kPlaceholders);
    EXPECT_EQ(box.size(), 9);
    EXPECT_EQ(box.getBuyCount(), 0);
    box.add(5, 501);
    box.add(10, 1001);
    // Two unowned entries are in the box by now. The reset has to bring the count back to 0 and
    // type 5 back to -5, while type 10 lies outside the nine placeholders and keeps 1001.
    box.reset();
    EXPECT_EQ(box.getBuyCount(), 0);
    EXPECT_EQ(box.entries().at(5), -5);
    EXPECT_EQ(box.entries().at(10), 1001) << "a background stays";
    // An absent type asked about is entered with 0.
    ShopBox empty;
    EXPECT_FALSE(empty.hasFid(3));
    EXPECT_EQ(empty.size(), 1);
    EXPECT_EQ(empty.entries().at(3), 0);
}

TEST(ShopBoxTest, CountsTheDressesTheUserDoesNotOwn) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> adds;  // (fid, pid)
        std::vector<int> cuts;                  // fids, after the adds
        int count;
    } cases[] = {
        {"an unowned dress counts", {{5, 501}}, {}, 1},
        {"an owned dress does not", {{1, 103}}, {}, 0},
        {"cut again, the count goes back", {{5, 501}}, {5}, 0},
        {"cutting an owned dress leaves the count", {{5, 501}, {1, 103}}, {1}, 1},
        {"cutting a placeholder changes nothing", {{5, 501}}, {6}, 1},
        // Two adds on one type count twice; the cut lowers once.
        {"replacing without a cut counts both", {{5, 501}, {5, 502}}, {5}, 1},
        {"the count never drops below 0", {}, {5, 5}, 0},
    };
    // Each case gets a new box in which only 103 is owned, and all its adds run before its cuts.
    // In the replacing case 501 raises the count to 1, 502 on the same type raises it to 2, and
    // the single cut brings it to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopBox box = boxOwning({103});
        for (const auto& [fid, pid] : c.adds) box.add(fid, pid);
        for (int fid : c.cuts) box.cut(fid);
        EXPECT_EQ(box.getBuyCount(), c.count);
        // A cut must leave the placeholder behind, also when the type held nothing but its
        // placeholder or was cut twice.
        for (int fid : c.cuts) EXPECT_EQ(box.entries().at(fid), -fid);
    }
    // A worn dress set directly is never counted, and cutting it does not lower the count.
    ShopBox box = boxOwning({});
    // 103 is not owned here, so add() would have counted it; set() enters the pid without touching
    // the count.
    box.set(1, 103);
    EXPECT_EQ(box.getBuyCount(), 0);
    EXPECT_TRUE(box.hasPid(103));
    EXPECT_TRUE(box.hasFid(1));
    // The pid set on type 1 replaced its placeholder, so -1 is no longer among the values.
    EXPECT_FALSE(box.hasPid(-1));
}

TEST(ShopBoxTest, BuyListHoldsTheChosenDressesThatDifferFromTheWornOutfit) {
    const struct {
        const char* what;
        // Keyed by fid, so a case can hold only one dress per type.
        std::map<int, int> chosen;  // over the placeholders
        std::vector<int> list;
    } cases[] = {
        {"only worn dresses: nothing", {{1, 103}, {2, 204}}, {}},
        {"a new dress of type 5", {{1, 103}, {5, 501}}, {501}},
        {"pid 5 for type 7 is left out (the test is pid > 9)", {{7, 5}}, {}},
        {"beside a one-piece dress pid 5 is listed", {{4, 402}, {7, 5}}, {402, 5}},
        {"beside a one-piece dress clothes still need pid > 9", {{4, 402}, {2, 7}, {3, 301}}, {301, 402}},
        {"in ascending fid", {{8, 802}, {5, 501}, {10, 1001}}, {501, 802, 1001}},
    };
    // The one-piece dress on type 4 changes the test for type 7: pid 5 is dropped when alone but
    // listed beside 402. Types 2 and 3 keep the pid > 9 test either way, so 7 on type 2 is left
    // out while 301 passes. The order follows the fid, not the pid, which puts 301 (type 3) before
    // 402 (type 4).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopBox box = boxOwning({103, 204});
        for (const auto& [fid, pid] : c.chosen) box.add(fid, pid);
        // What is worn is decided by the function given to the call, separately from the ownership
        // rule stored in the box.
        EXPECT_EQ(box.buyList([](int pid) { return pid == 103 || pid == 204; }), c.list);
    }
    // Without a rule for the worn outfit nothing counts as worn.
    ShopBox box = boxOwning({});
    box.add(1, 103);
    EXPECT_EQ(box.buyList(nullptr), std::vector<int>{103});
}

TEST(ShopBoxTest, SaveListThumbnailListAndSkinMap) {
    ShopBox box = boxOwning({});
    box.add(3, 120);
    // Every entry, placeholders with their sign, in ascending type order.
    EXPECT_EQ(box.saveList(), (std::vector<int>{-1, -2, 120, -4, -5, -6, -7, -8, -9}));
    // Both lists leave out negative placeholders. They differ on 0, which fromZero() keeps and
    // chosen() drops, as the lookup of type 10 below shows.
    EXPECT_EQ(box.fromZero(), std::vector<int>{120});
    EXPECT_EQ(box.chosen(), std::vector<int>{120});
    const std::map<int, int> skins = box.skinMap();
    // Unlike saveList(), the skin map gives 0 for a type without a dress instead of its negative
    // placeholder.
    for (int fid = 1; fid <= 9; ++fid) EXPECT_EQ(skins.at(fid), fid == 3 ? 120 : 0) << "fid " << fid;
    // An entry of 0 (a type only looked up) is in the thumbnail's list.
    box.hasFid(10);
    EXPECT_EQ(box.fromZero(), (std::vector<int>{120, 0}));
    EXPECT_EQ(box.chosen(), std::vector<int>{120});
}

TEST(ShopBoxTest, TotalsSumTheUnownedDressesPerCurrency) {
    // The arguments of priced() are pid, price type and price. Price types 1, 2 and 3 go to the
    // first, second and third total: 802 gives 30, 402 gives 5 and 501 gives 1, so together they
    // make {30, 5, 1}.
    const std::map<int, DressData> catalogue = {{501, priced(501, 3, 1)},  {802, priced(802, 1, 30)},
                                                {803, priced(803, 1, 12)}, {402, priced(402, 2, 5)},
                                                {103, priced(103, 2, 2)},  {777, priced(777, 0, 99)}};
    // An unknown pid such as 999 yields a default DressData, and the totals must not change for
    // it.
    auto dressOf = [&](int pid) {
        auto it = catalogue.find(pid);
        return it == catalogue.end() ? DressData() : it->second;
    };
    const struct {
        const char* what;
        std::map<int, int> chosen;
        ShopBox::Totals totals;
    } cases[] = {
        {"nothing chosen", {}, {0, 0, 0}},
        {"one of each currency", {{5, 501}, {8, 802}, {4, 402}}, {30, 5, 1}},
        {"two coin prices add up", {{8, 802}, {7, 803}}, {42, 0, 0}},
        {"an owned dress costs nothing", {{1, 103}}, {0, 0, 0}},
        {"a price type of none adds nothing", {{6, 777}}, {0, 0, 0}},
        {"a dress the catalogue lacks adds nothing", {{6, 999}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopBox box = boxOwning({103});
        for (const auto& [fid, pid] : c.chosen) box.add(fid, pid);
        // 103 has a price of 2 in the catalogue, so its zero total can come only from the
        // ownership rule. For 802 and 803 the first total is 30 + 12 = 42.
        EXPECT_EQ(box.totals(dressOf), c.totals);
    }
    ShopBox box = boxOwning({});
    box.add(5, 501);
    // Even with an unowned dress in the box, a missing lookup function must give zero totals.
    EXPECT_EQ(box.totals(nullptr), ShopBox::Totals());
}

TEST(ShopBoxTest, IsAValue) {
    ShopBox box = boxOwning({});
    box.add(5, 501);
    ShopBox copy = box;
    // The cut must reach the copy alone: entries and count of the original are checked afterwards.
    copy.cut(5);
    EXPECT_EQ(box.entries().at(5), 501);
    EXPECT_EQ(box.getBuyCount(), 1);
    EXPECT_EQ(copy.getBuyCount(), 0);
    // The copy keeps the ownership rule.
    ShopBox owning = boxOwning({501});
    ShopBox again = owning;
    again.add(5, 501);
    EXPECT_EQ(again.getBuyCount(), 0);
}
