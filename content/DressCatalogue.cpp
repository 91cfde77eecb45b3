/*
 * Computes the dress catalogue from fixed tables: one row per type gives the names and how many
 * dresses it has, and make() derives look, price, charm, time limit and badge from the dress's
 * index and fid by modular arithmetic. standard() and synthetic() both start from make() and then
 * override what doesn't suit packages, backgrounds or benchmark dresses. No state is kept and
 * nothing is random, so a changed constant shifts the values of many dresses at once.
 */
#include "content/DressCatalogue.h"

namespace content {

namespace {

const unsigned kPalette[] = {0xe0465a, 0x3d7be0, 0x3fb36b, 0xf2a531, 0x8e5bd6, 0x2ab3b0,
                             0xf07ab8, 0x5a5a66, 0xb8682e, 0xe8d04a, 0x3a3f8f, 0xc23030};
const unsigned kAccent[] = {0xffffff, 0xffe27a, 0x1f2a44, 0xffd0e0, 0xa8f0ff, 0x333333};

struct TypeRow {
    int fid;
    const char* fname;
    const char* fdesc;
    int count;
    const char* word;  // first part of each dress name
};

// Rows must stay in fid order without gaps, as synthetic() looks up fid at kTypes[fid - 1]. Types
// 9 and 10 have count 0 because standard() builds them separately.
const TypeRow kTypes[] = {
    {1, "发型", "头发", 12, "发型"},     {2, "上衣", "上装", 12, "上衣"},    {3, "裤子", "下装", 10, "裤子"},
    {4, "连衣裙", "连衣裙", 10, "裙子"}, {5, "袜子", "袜子", 10, "袜子"},    {6, "鞋子", "鞋子", 10, "鞋子"},
    {7, "手持", "右手饰品", 8, "手持"},  {8, "胸饰", "胸前饰品", 8, "胸饰"}, {9, "套装", "整套搭配", 0, "套装"},
    {10, "背景", "空间背景", 0, "背景"},
};

DressEntry make(int pid, int fid, int index, const char* word) {
    DressEntry d;
    d.pid = pid;
    d.fid = fid;
    d.pname = std::string(word) + std::to_string(index + 1);
    d.look.fid = fid;
    d.look.variant = index;
    // 5 and 12 share no factor, so twelve successive indices of a type get twelve different main
    // colours. For pid 103 (index 2, fid 1), (10 + 3) % 12 = 1 picks 0x3d7be0.
    d.look.main = kPalette[(index * 5 + fid * 3) % 12];
    d.look.accent = kAccent[(index + fid) % 6];
    // Prices go round the three currencies; every fourth dress is time-limited.
    switch ((index + fid) % 3) {
        // For pid 103, (2 + 1) % 3 = 0, so it costs 20 + 10 * 2 = 40 coins and the other two
        // prices stay 0.
        case 0: d.coin = 20 + 10 * (index % 5); break;
        case 1: d.diamond = 2 + index % 6; break;
        default: d.lolipop = 1 + index % 4; break;
    }
    d.charm = 5 + (index * 7 + fid) % 30;
    if (index % 4 == 3) {
        d.forever = 1;
        // Index 3 gets 7 days, index 7 gets 30, index 11 gets 7 again.
        d.vtime = index % 8 == 3 ? 7 : 30;
    }
    if (index % 5 == 2) d.saleIcon = "/icon/sale/sale_" + std::to_string(index % 3) + ".png";
    d.framePrefix = "d" + std::to_string(pid) + "_";
    return d;
}

}  // namespace

std::vector<DressTypeEntry> DressCatalogue::types() {
    std::vector<DressTypeEntry> out;
    for (const TypeRow& row : kTypes) out.push_back({row.fid, row.fname, row.fdesc});
    return out;
}

std::vector<DressEntry> DressCatalogue::standard() {
    std::vector<DressEntry> out;
    for (const TypeRow& row : kTypes) {
        for (int i = 0; i < row.count; ++i) out.push_back(make(row.fid * 100 + i + 1, row.fid, i, row.word));
    }
    // Two sock packages share their frame names: an avatar wearing one after the other must
    // still show the second one's pictures.
    for (DressEntry& d : out)
        if (d.pid == 501 || d.pid == 502) d.framePrefix = "socks_";

    // Members are pids made by the loop above, so lowering a type's count can leave a package
    // naming a dress that doesn't exist.
    const std::vector<std::vector<int>> packages = {
        {103, 204, 302, 601}, {102, 401, 505, 704}, {110, 207, 306, 502, 802}};
    for (size_t i = 0; i < packages.size(); ++i) {
        DressEntry p = make(901 + int(i), 9, int(i), "套装");
        p.members = packages[i];
        // Replaces what make() chose, so that each package has a badge.
        p.saleIcon = "/icon/sale/sale_" + std::to_string(i % 3) + ".png";
        out.push_back(p);
    }
    for (int i = 0; i < 4; ++i) {
        DressEntry b = make(1001 + i, 10, i, "背景");
        // make() would put a 7-day limit on the fourth background, index 3; backgrounds stay
        // unlimited.
        b.forever = 0;
        b.vtime = 0;
        out.push_back(b);
    }
    return out;
}

std::vector<DressEntry> DressCatalogue::synthetic(int count) {
    std::vector<DressEntry> out;
    for (int i = 0; i < count; ++i) {
        // Types go round in eights while the index rises once per round: i = 9 gives pid 10009,
        // type 2, index 1.
        const int fid = 1 + i % 8;
        DressEntry d = make(10000 + i, fid, i / 8, kTypes[fid - 1].word);
        d.saleIcon.clear();
        out.push_back(d);
    }
    return out;
}

}  // namespace content
