#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/format/DevContent.h"
#include "src/common/SqliteDatabase.h"

// The server's changing state in one SQLite file: wallets and profiles, owned dresses (worn or
// not, with their end times) and outfit thumbnails. Thread-safe: every call takes the lock.
class DevStore {
public:
    struct Wallet {
        int uid = 0, sex = 0, gold = 0, lollipop = 0, maxfatigue = 0, charm = 0, showCharm = 0;
        double diamond = 0;
    };
    struct Show {
        int uid = 0, pid = 0, fid = 0, charm = 0, isShow = 0, isForever = 1;
        long long etimeMs = 0;
    };
    enum class BuyResult { Bought, UnknownDress, WalletShort, Failed };

    DevStore() = default;
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    // Opens (creating) the file; false with `error` set on failure.
    bool open(const std::string& path, std::string& error);
    // Replaces all state with the users of `content`.
    bool seed(const DevContent& content);
    // Whether state was seeded before (a restart keeps it).
    bool isSeeded();

    bool wallet(int uid, Wallet& out);
    std::vector<Show> shows(int uid);
    // Buys the listed dresses (ids of 0 or less are placeholders and skipped; owned ones cost
    // nothing): all or nothing. Package members come with their package.
    BuyResult buy(int uid, const std::vector<int>& pids, const DevContent& content, long long nowMs);
    // The listed owned dresses become the worn outfit, one per dress type (the later wins);
    // everything else is taken off. Placeholders and dresses not owned are ignored.
    bool save(int uid, const std::vector<int>& pids);

    bool hasThumbnail(int uid, int sex, const std::string& outfit, long long* id = nullptr);
    bool putThumbnail(int uid, int sex, const std::string& outfit, const std::string& png);
    bool thumbnail(long long id, std::string& png);

private:
    std::mutex _mutex;
    SqliteDatabase _db;
};
