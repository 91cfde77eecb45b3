#include "devserver/DevStore.h"

#include <set>

// Move-only prepared statement; finalised before the connection closes.
struct DevStore::Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt != nullptr; }
    Statement& bind(int i, long long v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    Statement& bindDouble(int i, double v) {
        sqlite3_bind_double(stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int i, const std::string& v) {
        sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(stmt); }
    bool run() { return ok() && step() == SQLITE_DONE; }
    int integer(int col) { return sqlite3_column_int(stmt, col); }
    long long int64(int col) { return sqlite3_column_int64(stmt, col); }
    double real(int col) { return sqlite3_column_double(stmt, col); }
    std::string blob(int col) {
        const void* p = sqlite3_column_blob(stmt, col);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : "";
    }
};

DevStore::~DevStore() { sqlite3_close(_db); }

bool DevStore::exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool DevStore::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) {
        error = path + ": " + (_db ? sqlite3_errmsg(_db) : "cannot open");
        return false;
    }
    sqlite3_busy_timeout(_db, 2000);
    bool ok = exec(
        "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE IF NOT EXISTS users(uid INTEGER PRIMARY KEY, sex INT, gold INT, diamond REAL,"
        " lollipop INT, maxfatigue INT, charm INT, showCharm INT);"
        "CREATE TABLE IF NOT EXISTS shows(uid INT, pid INT, fid INT, charm INT, isShow INT,"
        " isForever INT, etime INT, PRIMARY KEY(uid, pid));"
        "CREATE TABLE IF NOT EXISTS thumbnails(id INTEGER PRIMARY KEY AUTOINCREMENT, uid INT, sex INT,"
        " outfit TEXT, png BLOB, UNIQUE(uid, sex, outfit));");
    if (!ok) error = path + ": " + sqlite3_errmsg(_db);
    return ok;
}

bool DevStore::isSeeded() {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement q(_db, "SELECT value FROM meta WHERE key = 'seeded'");
    return q.ok() && q.step() == SQLITE_ROW;
}

bool DevStore::seed(const DevContent& content) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!exec("BEGIN IMMEDIATE")) return false;
    bool ok = exec("DELETE FROM users; DELETE FROM shows; DELETE FROM thumbnails; DELETE FROM meta;");
    for (const DevUser& u : content.users) {
        Statement ins(_db, "INSERT OR REPLACE INTO users VALUES(?,?,?,?,?,?,?,?)");
        ok = ok && ins.ok();
        if (!ok) break;
        ins.bind(1, u.uid).bind(2, u.sex).bind(3, u.gold).bindDouble(4, u.diamond).bind(5, u.lollipop);
        ins.bind(6, u.maxfatigue).bind(7, u.charm).bind(8, u.showCharm);
        ok = ins.run();
        for (const DevShowSeed& s : u.shows) {
            const DevDress* d = content.dress(s.pid);
            Statement show(_db, "INSERT OR REPLACE INTO shows VALUES(?,?,?,?,?,?,?)");
            ok = ok && show.ok();
            if (!ok) break;
            show.bind(1, u.uid).bind(2, s.pid).bind(3, d ? d->fid : 0).bind(4, d ? d->charm : 0);
            show.bind(5, s.isShow).bind(6, s.isForever).bind(7, s.etimeMs);
            ok = show.run();
        }
    }
    ok = ok && exec("INSERT INTO meta VALUES('seeded', '1')");
    exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

bool DevStore::wallet(int uid, Wallet& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement q(_db, "SELECT sex, gold, diamond, lollipop, maxfatigue, charm, showCharm FROM users WHERE uid = ?");
    if (!q.ok()) return false;
    q.bind(1, uid);
    if (q.step() != SQLITE_ROW) return false;
    out.uid = uid;
    out.sex = q.integer(0);
    out.gold = q.integer(1);
    out.diamond = q.real(2);
    out.lollipop = q.integer(3);
    out.maxfatigue = q.integer(4);
    out.charm = q.integer(5);
    out.showCharm = q.integer(6);
    return true;
}

std::vector<DevStore::Show> DevStore::shows(int uid) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Show> out;
    Statement q(_db, "SELECT pid, fid, charm, isShow, isForever, etime FROM shows WHERE uid = ? ORDER BY pid");
    if (!q.ok()) return out;
    q.bind(1, uid);
    while (q.step() == SQLITE_ROW) {
        Show s;
        s.uid = uid;
        s.pid = q.integer(0);
        s.fid = q.integer(1);
        s.charm = q.integer(2);
        s.isShow = q.integer(3);
        s.isForever = q.integer(4);
        s.etimeMs = q.int64(5);
        out.push_back(s);
    }
    return out;
}

DevStore::BuyResult DevStore::buy(int uid, const std::vector<int>& pids, const DevContent& content, long long nowMs) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::set<int> owned;
    {
        Statement q(_db, "SELECT pid FROM shows WHERE uid = ?");
        if (!q.ok()) return BuyResult::Failed;
        q.bind(1, uid);
        while (q.step() == SQLITE_ROW) owned.insert(q.integer(0));
    }
    // Check everything first: a refused purchase changes nothing.
    std::vector<const DevDress*> toAdd;
    long long cost[4] = {0, 0, 0, 0};
    std::set<int> planned;
    for (int pid : pids) {
        if (pid <= 0) continue;
        const DevDress* d = content.dress(pid);
        if (!d) return BuyResult::UnknownDress;
        if (owned.count(pid) || planned.count(pid)) continue;
        planned.insert(pid);
        cost[d->priceType()] += d->price();
        toAdd.push_back(d);
        for (int member : d->packages) {
            const DevDress* m = content.dress(member);
            if (m && !owned.count(member) && planned.insert(member).second) toAdd.push_back(m);
        }
    }
    double gold = 0, diamond = 0, lollipop = 0;
    {
        Statement q(_db, "SELECT gold, diamond, lollipop FROM users WHERE uid = ?");
        if (!q.ok()) return BuyResult::Failed;
        q.bind(1, uid);
        if (q.step() != SQLITE_ROW) return BuyResult::Failed;
        gold = q.integer(0);
        diamond = q.real(1);
        lollipop = q.integer(2);
    }
    if (cost[1] > gold || cost[2] > diamond || cost[3] > lollipop) return BuyResult::WalletShort;

    if (!exec("BEGIN IMMEDIATE")) return BuyResult::Failed;
    Statement pay(_db,
                  "UPDATE users SET gold = gold - ?, diamond = diamond - ?, lollipop = lollipop - ? WHERE uid = ?");
    bool ok = pay.ok();
    if (ok) {
        pay.bind(1, cost[1]).bindDouble(2, static_cast<double>(cost[2])).bind(3, cost[3]).bind(4, uid);
        ok = pay.run();
    }
    for (const DevDress* d : toAdd) {
        Statement ins(_db, "INSERT OR REPLACE INTO shows VALUES(?,?,?,?,0,?,?)");
        ok = ok && ins.ok();
        if (!ok) break;
        bool forever = d->forever != 0;
        long long end = forever ? 0 : nowMs + static_cast<long long>(d->vtime) * 86400000LL;
        ins.bind(1, uid).bind(2, d->pid).bind(3, d->fid).bind(4, d->charm).bind(5, forever ? 1 : 0).bind(6, end);
        ok = ins.run();
    }
    exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? BuyResult::Bought : BuyResult::Failed;
}

bool DevStore::save(int uid, const std::vector<int>& pids) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::map<int, int> fidOf;
    {
        Statement q(_db, "SELECT pid, fid FROM shows WHERE uid = ?");
        if (!q.ok()) return false;
        q.bind(1, uid);
        while (q.step() == SQLITE_ROW) fidOf[q.integer(0)] = q.integer(1);
    }
    std::map<int, int> worn;  // fid -> pid
    for (int pid : pids) {
        auto it = fidOf.find(pid);
        if (pid > 0 && it != fidOf.end()) worn[it->second] = pid;
    }
    if (!exec("BEGIN IMMEDIATE")) return false;
    Statement off(_db, "UPDATE shows SET isShow = 0 WHERE uid = ?");
    bool ok = off.ok();
    if (ok) ok = off.bind(1, uid).run();
    for (const auto& entry : worn) {
        Statement on(_db, "UPDATE shows SET isShow = 1 WHERE uid = ? AND pid = ?");
        ok = ok && on.ok() && on.bind(1, uid).bind(2, entry.second).run();
    }
    exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

bool DevStore::hasThumbnail(int uid, int sex, const std::string& outfit, long long* id) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement q(_db, "SELECT id FROM thumbnails WHERE uid = ? AND sex = ? AND outfit = ?");
    if (!q.ok()) return false;
    q.bind(1, uid).bind(2, sex).bind(3, outfit);
    if (q.step() != SQLITE_ROW) return false;
    if (id) *id = q.int64(0);
    return true;
}

bool DevStore::putThumbnail(int uid, int sex, const std::string& outfit, const std::string& png) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement q(_db,
                "INSERT INTO thumbnails(uid, sex, outfit, png) VALUES(?,?,?,?)"
                " ON CONFLICT(uid, sex, outfit) DO UPDATE SET png = excluded.png");
    if (!q.ok()) return false;
    q.bind(1, uid).bind(2, sex).bind(3, outfit).bindBlob(4, png);
    return q.run();
}

bool DevStore::thumbnail(long long id, std::string& png) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement q(_db, "SELECT png FROM thumbnails WHERE id = ?");
    if (!q.ok()) return false;
    q.bind(1, id);
    if (q.step() != SQLITE_ROW) return false;
    png = q.blob(0);
    return true;
}
