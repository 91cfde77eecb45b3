#pragma once

#include <map>
#include <string>
#include <vector>

// What the reference server serves, read from its content folder:
//   catalogue.json   {"iconPath", "resPath", "types": [...], "dresses": [...]}
//   users.json       {"users": [...]}          accounts, wallets and the dresses they start with
//   baseactions.json {"basicactionMd5"?, "data": [...]}
//   comm/            the download server's files, served under "/comm/<path>"
// Read-only once loaded; a reload builds a new one.

struct DevType {
    int fid = 0;
    int findex = 0;
    std::string fname, fdesc, icon, iconPath, lightIcon;
};

struct DevDress {
    // "forever" 0: owned without time limit; any other value: for `vtime` days from the purchase.
    int pid = 0, fid = 0, coin = 0, diamond = 0, lolipop = 0, charm = 0, forever = 0, saleType = 0, vtime = 0;
    double discount = 1.0;
    std::string pname, iconUrl, resUrl, md5, pdesc, saleIcon;
    std::vector<int> packages;  // member dress ids of a package dress

    // 1 coins, 2 diamonds, 3 lollipops: coins when it costs any, else diamonds when any.
    int priceType() const { return coin >= 1 ? 1 : (diamond >= 1 ? 2 : 3); }
    int price() const { return coin >= 1 ? coin : (diamond >= 1 ? diamond : lolipop); }
};

struct DevShowSeed {
    int pid = 0;
    int isShow = 0;
    int isForever = 1;
    long long etimeMs = 0;  // end time in ms since the epoch; 0 none
};

struct DevUser {
    int uid = 0;
    std::string openid, cert;  // an account when both are set
    int sex = 0, gold = 0, lollipop = 0, maxfatigue = 100, charm = 0, showCharm = 0;
    double diamond = 0;
    std::vector<DevShowSeed> shows;
};

struct DevBaseAction {
    int bacid = 0;
    std::string reskey, md5;
};

class DevContent {
public:
    // Reads the folder; false with `error` naming the file and problem.
    static bool load(const std::string& folder, DevContent& out, std::string& error);

    const DevDress* dress(int pid) const;
    const DevUser* user(int uid) const;
    // The account whose openid and cert are these, or null.
    const DevUser* account(const std::string& openid, const std::string& cert) const;
    // The file for a path under "/comm" ("/res/1.zip"), or "" when it is outside the folder,
    // malformed or missing.
    std::string commFile(const std::string& path) const;

    std::string folder;
    std::string iconPath, resPath;
    std::vector<DevType> types;
    std::vector<DevDress> dresses;
    std::vector<DevUser> users;
    std::vector<DevBaseAction> baseActions;
    std::string basicactionMd5;

private:
    std::map<int, size_t> _dressIndex;
    std::map<int, size_t> _userIndex;
};
