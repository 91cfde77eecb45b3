#pragma once

#include <functional>
#include <map>
#include <vector>

struct DressData;

// The outfit being composed in the dress-up zone, as a plain value: for each dress type (fid)
// the chosen dress (pid), or minus the fid when nothing is chosen for it, and the number of
// chosen dresses the user does not own. Ownership is asked of the rule given at construction
// (none given: nothing is owned). Copyable; no scene, no engine.
class ShopBox {
public:
    // Whether the user owns `pid`.
    using Owns = std::function<bool(int pid)>;
    // Whether `pid` is part of the user's saved (worn) outfit.
    using Worn = std::function<bool(int pid)>;
    // The catalogue's record of `pid` (an empty record when it has none).
    using DressOf = std::function<DressData(int pid)>;

    // The sums of the not-owned chosen dresses per currency.
    struct Totals {
        int coins = 0;
        int diamonds = 0;
        int lollipops = 0;
        bool operator==(const Totals& o) const {
            return coins == o.coins && diamonds == o.diamonds && lollipops == o.lollipops;
        }
    };

    // The buy button lists a dress only from this pid up, except beside a one-piece dress.
    static constexpr int kFirstListedPid = 10;

    explicit ShopBox(Owns owns = nullptr);

    // Placeholders for the types of an outfit (1..9) and a count of 0; other entries stay.
    void reset();
    // `fid` -> `pid`; counted when the user does not own `pid`.
    void add(int fid, int pid);
    // `fid` -> `pid` without counting (a dress the user wears already).
    void set(int fid, int pid) { box[fid] = pid; }
    // Back to the placeholder; a not-owned dress there lowers the count (never below 0).
    void cut(int fid);
    bool hasPid(int pid) const;
    // Whether a dress is chosen for `fid`; an absent fid is entered with 0.
    bool hasFid(int fid);
    // Entries, placeholders included.
    int size() const { return static_cast<int>(box.size()); }
    int getBuyCount() const { return buyCount; }
    bool owns(int pid) const { return ownsRule && ownsRule(pid); }
    const std::map<int, int>& entries() const { return box; }

    // What the buy button offers: the chosen dresses that differ from the worn outfit, in
    // ascending fid (see kFirstListedPid); false `worn` for everything without a rule.
    std::vector<int> buyList(const Worn& worn) const;
    // Every chosen dress (value > 0), in ascending fid.
    std::vector<int> chosen() const;
    // Every value in ascending fid, placeholders with their sign: what a save sends.
    std::vector<int> saveList() const;
    // The values of 0 or more, in ascending fid: the outfit of a thumbnail.
    std::vector<int> fromZero() const;
    // fid -> pid for the user's dressed-skin map: a placeholder becomes 0 ("nothing worn").
    std::map<int, int> skinMap() const;
    Totals totals(const DressOf& dressOf) const;

private:
    std::map<int, int> box;
    int buyCount = 0;
    Owns ownsRule;
};
