/*
 * Keeps one value per dress type in an ordered map, where the sign tells a chosen dress from an
 * empty slot, together with a running count of chosen dresses that are not owned. add and cut move
 * that count as they write, while the list methods only read the map and differ in which values
 * they let through.
 */
#include "src/zone/ShopBox.h"

#include <utility>

#include "src/avatar/DressType.h"
#include "src/data/DressData.h"

ShopBox::ShopBox(Owns owns) : ownsRule(std::move(owns)) {}

void ShopBox::reset() {
    for (int fid : DressType::kOutfitFids) box[fid] = -fid;
    buyCount = 0;
}

// Does not look at the value it replaces, so a caller that swaps one dress for another calls cut
// first to take the old one out of the count.
void ShopBox::add(int fid, int pid) {
    box[fid] = pid;
    if (!owns(pid)) ++buyCount;
}

// With a not-owned 120 under fid 3 and a count of 1, the count becomes 0 and the entry -3. The
// test for a count above 0 matters because set enters dresses uncounted, and one of those may be
// cut here too.
void ShopBox::cut(int fid) {
    const int p = box[fid];
    if (p > 0 && !owns(p) && buyCount > 0) --buyCount;
    box[fid] = -fid;
}

bool ShopBox::hasPid(int pid) const {
    for (const auto& [fid, value] : box)
        if (value == pid) return true;
    return false;
}

// The lookup with [] is why this is not const; a 0 it enters is then part of saveList and
// fromZero, but not of chosen.
bool ShopBox::hasFid(int fid) { return box[fid] > 0; }

std::vector<int> ShopBox::buyList(const Worn& worn) const {
    auto it = box.find(DressType::kOnePieceFid);
    const bool onePiece = it != box.end() && it->second > 0;
    std::vector<int> list;
    for (const auto& [fid, pid] : box) {
        const bool isWorn = worn && worn(pid);
        if (isWorn) continue;
        // Beside a one-piece dress the other types are listed from pid 1 up, while clothes and
        // trousers still need kFirstListedPid: pid 4 as hair is listed, pid 4 as trousers is not.
        const bool besideOnePiece = onePiece && fid != DressType::kClothesFid && fid != DressType::kTrousersFid;
        if ((besideOnePiece && pid > 0) || pid >= kFirstListedPid) list.push_back(pid);
    }
    return list;
}

std::vector<int> ShopBox::chosen() const {
    std::vector<int> ids;
    for (const auto& [fid, pid] : box)
        if (pid > 0) ids.push_back(pid);
    return ids;
}

std::vector<int> ShopBox::saveList() const {
    std::vector<int> ids;
    for (const auto& [fid, pid] : box) ids.push_back(pid);
    return ids;
}

std::vector<int> ShopBox::fromZero() const {
    std::vector<int> ids;
    for (const auto& [fid, pid] : box)
        if (pid >= 0) ids.push_back(pid);
    return ids;
}

std::map<int, int> ShopBox::skinMap() const {
    std::map<int, int> skins;
    // A placeholder means "nothing chosen": the avatar reads any other text than "0" as worn.
    for (const auto& [fid, pid] : box) skins[fid] = pid < 0 ? 0 : pid;
    return skins;
}

ShopBox::Totals ShopBox::totals(const DressOf& dressOf) const {
    Totals sums;
    if (!dressOf) return sums;
    for (const auto& [fid, pid] : box) {
        // Placeholders, zeros and owned dresses add nothing; a price type outside 1 to 3 adds to
        // no sum either.
        if (pid < 1 || owns(pid)) continue;
        const DressData dress = dressOf(pid);
        if (dress.priceType == 1) sums.coins += dress.price;
        if (dress.priceType == 2) sums.diamonds += dress.price;
        if (dress.priceType == 3) sums.lollipops += dress.price;
    }
    return sums;
}
