// The try-on rules as a function, row by row: what is worn and what was tapped, to what goes on
// and comes off the avatar, the box after the tap and the selection.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

#include "src/zone/TryOnRules.h"

namespace {

using Change = TryOnRules::Change;

// The packages list is needed only for a package; for other dresses it stays empty.
DressData dress(int pid, int fid, std::vector<int> packages = {}) {
    DressData d;
    d.pid = pid;
    d.fid = fid;
    d.packages = std::move(packages);
    return d;
}

// isShow is 1 for a piece that is worn and 0 for one that is saved but not worn.
MKUserShow shown(int pid, int fid, int isShow = 1) {
    MKUserShow s;
    s.pid = pid;
    s.fid = fid;
    s.isShow = isShow;
    return s;
}

// The user owns and wears 103, 204, 302, 601, 701 and the background 1002, and owns 401 besides.
const std::set<int> kOwned = {103, 204, 302, 401, 601, 701, 1002};
// 401 is the entry with isShow 0. It must stay out of the worn box and must not return when a
// package is dropped.
const std::vector<MKUserShow> kSaved = {shown(103, 1), shown(204, 2), shown(302, 3),  shown(401, 4, 0),
                                        shown(601, 6), shown(701, 7), shown(1002, 10)};

// The box before the tap: placeholders, overlaid with the saved pieces that are shown. The
// background is left out, so a row that finds 1002 under type 10 afterwards proves that the rules
// put it there from the saved outfit.
ShopBox wornBox() {
    ShopBox box([](int pid) { return kOwned.count(pid) != 0; });
    box.reset();
    for (const MKUserShow& s : kSaved)
        if (s.isShow == 1 && s.fid != 10) box.set(s.fid, s.pid);
    return box;
}

}  // namespace

// gtest uses a PrintTo overload when it prints a value in a failed comparison, which makes an
// avatar change read like (5, 501).
void PrintTo(const Change& c, std::ostream* out) { *out << "(" << c.fid << ", " << c.pid << ")"; }

TEST(TryOnRulesTest, RowByRow) {
    struct Row {
        const char* what;
        // What is worn: edits of the worn box (pid counted when not owned), the type shown, the
        // dress selected.
        std::vector<std::pair<int, int>> chosen;
        // Can differ from the tapped dress's own fid: one row taps a type-5 dress with type 7
        // shown and finds it filed under 7, while the avatar change still names type 5.
        int shownFid;
        // 0 when nothing is selected.
        int selectedPid;
        // What was tapped, with a package's members.
        DressData tapped;
        // One per pid in the package's list, in the same order. A default DressData takes the
        // place of a member that has no data, such as 999, and nothing goes on for it.
        std::vector<DressData> members;
        // The outcome.
        bool undressAll;
        // In the order they must be applied; a pid of 0 takes off what is worn under that fid.
        std::vector<Change> avatar;
        // Types not listed here are not checked.
        std::map<int, int> box;  // entries that must hold these values
        int count;
        // The new background's pid, or 0 when the tap leaves the picture alone. Dropping a package
        // gives 0 too, although the box gets 1002 back.
        int background;
        bool onePieceOff;
        bool deselect, select;
        // Not cleared by every deselection: the dropped package is deselected but its pid 901
        // stays here, whereas a type-5 dress taken off leaves 0.
        int selectedAfter;
    };
    // The counts follow from adds and cuts. With 501 selected, tapping 502 first cuts 501 (1 to 0)
    // and then adds 502 (0 to 1). With nothing selected the cut is missing, so the count reaches
    // 2. In the package row the undressing removes 501 from the count; 102, 705 and the package
    // 901 are then counted, while 601 is owned, which makes 3.
    const Row rows[] = {
        // Step 6: a dress not yet chosen.
        {"a new dress goes on and is selected",
         {},
         5,
         0,
         dress(501, 5),
         {},
         false,
         {{5, 501}},
         {{5, 501}},
         1,
         0,
         false,
         false,
         true,
         501},
        {"a new dress replaces the selected one of its type",
         {{5, 501}},
         5,
         501,
         dress(502, 5),
         {},
         false,
         {{5, 502}},
         {{5, 502}},
         1,
         0,
         false,
         true,
         true,
         502},
        {"without a selection the old one is not cut (and stays counted)",
         {{5, 501}},
         5,
         0,
         dress(502, 5),
         {},
         false,
         {{5, 502}},
         {{5, 502}},
         2,
         0,
         false,
         false,
         true,
         502},
        {"a dress is filed under the type shown",
         {},
         7,
         0,
         dress(501, 5),
         {},
         false,
         {{5, 501}},
         {{7, 501}, {5, -5}},
         1,
         0,
         false,
         false,
         true,
         501},
        {"a background changes the picture, not the avatar",
         {},
         10,
         0,
         dress(1001, 10),
         {},
         false,
         {},
         {{10, 1001}},
         1,
         1001,
         false,
         false,
         true,
         1001},
        {"a chosen background tapped again is chosen again",
         {{10, 1001}},
         10,
         1001,
         dress(1001, 10),
         {},
         false,
         {},
         {{10, 1001}},
         1,
         1001,
         false,
         true,
         true,
         1001},
        // Step 5: a chosen dress.
        {"a chosen type-2 dress stays chosen",
         {},
         2,
         204,
         dress(204, 2),
         {},
         false,
         {},
         {{2, 204}},
         0,
         0,
         false,
         false,
         true,
         204},
        {"a chosen hair stays chosen", {}, 1, 0, dress(103, 1), {}, false, {}, {{1, 103}}, 0, 0, false, false, true, 0},
        {"a chosen type-5 dress comes off",
         {{5, 501}},
         5,
         501,
         dress(501, 5),
         {},
         false,
         {{5, 0}},
         {{5, -5}},
         0,
         0,
         false,
         true,
         false,
         0},
        {"a worn type-6 dress comes off, the count stays",
         {{5, 501}},
         6,
         0,
         dress(601, 6),
         {},
         false,
         {{6, 0}},
         {{6, -6}, {5, 501}},
         1,
         0,
         false,
         false,
         false,
         0},
        // Step 2: clothes or trousers beside a one-piece dress.
        {"clothes take the one-piece dress off and go on",
         {{4, 402}},
         2,
         402,
         dress(201, 2),
         {},
         false,
         {{4, 0}, {2, 201}},
         {{4, -4}, {2, 201}, {3, 302}},
         1,
         0,
         true,
         false,
         true,
         201},
        {"so do worn trousers",
         {{4, 402}},
         3,
         0,
         dress(302, 3),
         {},
         false,
         {{4, 0}, {3, 302}},
         {{4, -4}, {3, 302}},
         0,
         0,
         true,
         false,
         true,
         302},
        {"a one-piece dress on another type's page is a new dress",
         {{4, 402}},
         5,
         0,
         dress(501, 5),
         {},
         false,
         {{5, 501}},
         {{4, 402}, {5, 501}},
         2,
         0,
         false,
         false,
         true,
         501},
        // Step 3: choosing a package.
        {"a package: undressed, members on under their own types, the package under 9",
         {{5, 501}},
         9,
         0,
         dress(901, 9, {102, 601, 999, 705}),
         {dress(102, 1), dress(601, 6), DressData(), dress(705, 7)},
         true,
         {{1, 102}, {6, 601}, {7, 705}},
         {{1, 102}, {2, -2}, {3, -3}, {5, -5}, {6, 601}, {7, 705}, {9, 901}},
         3,
         0,
         false,
         false,
         true,
         901},
        // Step 4: dropping it.
        {"the package dropped: the saved outfit comes back, the background in the box only",
         {{9, 901}, {5, 501}},
         9,
         901,
         dress(901, 9),
         {},
         true,
         {{1, 103}, {2, 204}, {3, 302}, {6, 601}, {7, 701}},
         {{1, 103}, {5, -5}, {7, 701}, {9, -9}, {10, 1002}},
         0,
         0,
         false,
         true,
         false,
         901},
        {"dropped with nothing selected: nothing deselected",
         {{9, 901}},
         9,
         0,
         dress(901, 9),
         {},
         true,
         {{1, 103}, {2, 204}, {3, 302}, {6, 601}, {7, 701}},
         {{9, -9}},
         0,
         0,
         false,
         false,
         false,
         0},
        // Step 1: any single dress takes the package entry out, members stay.
        {"a single dress while a package is chosen keeps its members",
         {{9, 902}, {7, 704}},
         5,
         902,
         dress(501, 5),
         {},
         false,
         {{5, 501}},
         {{9, -9}, {7, 704}, {5, 501}},
         2,
         0,
         false,
         true,
         true,
         501},
    };
    // The edits go through add() on top of the worn box, so each unowned pid is in the count
    // before the tap. For clothes over a one-piece dress this means 402 starts the count at 1, its
    // removal lowers it to 0, and 201 raises it to 1 again.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TryOnRules::Worn worn{wornBox(), r.shownFid, r.selectedPid, kSaved};
        for (const auto& [fid, pid] : r.chosen) worn.box.add(fid, pid);
        const TryOnRules::Outcome out = TryOnRules::apply(worn, {r.tapped, r.members});
        EXPECT_EQ(out.undressAll, r.undressAll);
        // Compares the whole list, so an extra, missing or reordered change fails the row; a
        // one-piece dress, for example, must come off before the clothes go on.
        EXPECT_EQ(out.avatar, r.avatar);
        // at() throws when the outcome's box has no entry for the type, so a missing entry fails
        // the test as well.
        for (const auto& [fid, pid] : r.box) EXPECT_EQ(out.box.entries().at(fid), pid) << "fid " << fid;
        EXPECT_EQ(out.box.getBuyCount(), r.count);
        EXPECT_EQ(out.background, r.background);
        EXPECT_EQ(out.onePieceOffSaved, r.onePieceOff);
        EXPECT_EQ(out.deselectPrevious, r.deselect);
        EXPECT_EQ(out.selectTapped, r.select);
        EXPECT_EQ(out.selectedPid, r.selectedAfter);
        // What is worn is a value: the tap changed only the outcome.
        EXPECT_EQ(worn.box.entries().count(0), 0u);
    }
}

TEST(TryOnRulesTest, OnePieceHidesClothesAndTrousersOnly) {
    ShopBox box = wornBox();
    // Type 4 still holds its placeholder -4 here, which must not count as a one-piece dress.
    for (int fid = 1; fid <= 10; ++fid) EXPECT_FALSE(TryOnRules::onePieceHides(box, fid)) << fid;
    box.add(4, 402);
    // With 402 under type 4, clothes (2) and trousers (3) are hidden and the other types, 4
    // included, are not.
    for (int fid = 1; fid <= 10; ++fid) EXPECT_EQ(TryOnRules::onePieceHides(box, fid), fid == 2 || fid == 3) << fid;
    // Takes no box, only the type: types 1 to 3 stay on when tapped again. This agrees with the
    // rows above, where 103 and 204 stay chosen while 501 and 601 come off.
    for (int fid = 1; fid <= 10; ++fid) EXPECT_EQ(TryOnRules::staysChosen(fid), fid <= 3) << fid;
}
