/*
 * Keeps per-user state in SQLite, filled from a DevContent by seed and afterwards changed by
 * purchases, outfit changes and stored thumbnails. open must succeed before any other call, since
 * it opens the connection and creates the tables the statements name. Each public method holds
 * _mutex from its first line to its return; the mutex is not recursive, so one of these methods
 * must not call another. Methods that change several rows collect and check their input first,
 * then write inside one BEGIN IMMEDIATE transaction that ends in COMMIT or ROLLBACK.
 */
#include "devserver/DevStore.h"

#include <set>
#include <type_traits>

// Move-only prepared statement; finalised before the connection closes.
using Step = SqliteStatement::Step;

namespace {

// Narrows SQLite's 64-bit integer to the int fields of the records; end times and thumbnail ids
// are read with columnInt64 directly.
int intColumn(const SqliteStatement& q, int col) { return static_cast<int>(q.columnInt64(col)); }
// For statements that return no rows: only Done counts as success, so a Row result is reported as
// a failure too.
bool run(SqliteStatement& q) { return q.step() == Step::Done; }

// Binds the values to the parameters 1, 2, ... in order, by type.
bool bindOne(SqliteStatement& q, int i, double v) { return q.bindDouble(i, v); }
bool bindOne(SqliteStatement& q, int i, const std::string& v) { return q.bindText(i, v); }
// Restricted to integral types so that an int matches here exactly instead of converting to the
// double overload, while doubles and strings keep their own overloads.
template <typename Int, typename = std::enable_if_t<std::is_integral<Int>::value>>
bool bindOne(SqliteStatement& q, int i, Int v) {
    return q.bindInt64(i, static_cast<long long>(v));
}
// The fold over && runs left to right and stops at the first bind that fails. SQLite numbers
// parameters from 1, hence the increment before use: bindAll(q, uid, sex, outfit) fills 1, 2 and
// 3.
template <typename... Values>
bool bindAll(SqliteStatement& q, const Values&... values) {
    int i = 0;
    return (bindOne(q, ++i, values) && ...);
}

}  // namespace

// Existing tables are left as they are, so opening an earlier file keeps its rows; a changed
// column list here does not alter such a table.
bool DevStore::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_db.open(path)) {
        error = path + ": " + _db.lastOpenError();
        return false;
    }
    // In milliseconds: a statement that finds the file locked by another connection waits up to
    // two seconds before it fails.
    _db.setBusyTimeout(2000);
    // Two constraints carry behaviour: the (uid, pid) key of shows allows one row per user and
    // dress, and UNIQUE(uid, sex, outfit) is the conflict target putThumbnail names.
    bool ok = _db.exec(
        "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE IF NOT EXISTS users(uid INTEGER PRIMARY KEY, sex INT, gold INT, diamond REAL,"
        " lollipop INT, maxfatigue INT, charm INT, showCharm INT);"
        "CREATE TABLE IF NOT EXISTS shows(uid INT, pid INT, fid INT, charm INT, isShow INT,"
        " isForever INT, etime INT, PRIMARY KEY(uid, pid));"
        "CREATE TABLE IF NOT EXISTS thumbnails(id INTEGER PRIMARY KEY AUTOINCREMENT, uid INT, sex INT,"
        " outfit TEXT, png BLOB, UNIQUE(uid, sex, outfit));");
    if (!ok) error = path + ": " + _db.errorMessage();
    return ok;
}

// seed writes this marker last and in the same transaction as the rows, so finding it means a
// whole seeding was committed.
bool DevStore::isSeeded() {
    std::lock_guard<std::mutex> lock(_mutex);
    SqliteStatement& q = _db.cached("SELECT value FROM meta WHERE key = 'seeded'");
    return q.valid() && q.step() == Step::Row;
}

bool DevStore::seed(const DevContent& content) {
    std::lock_guard<std::mutex> lock(_mutex);
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before any
    // row is deleted.
    if (!_db.exec("BEGIN IMMEDIATE")) return false;
    bool ok = _db.exec("DELETE FROM users; DELETE FROM shows; DELETE FROM thumbnails; DELETE FROM meta;");
    for (const DevUser& u : content.users) {
        SqliteStatement& ins = _db.cached("INSERT OR REPLACE INTO users VALUES(?,?,?,?,?,?,?,?)");
        ok = ok && ins.valid();
        if (!ok) break;
        bindAll(ins, u.uid, u.sex, u.gold, u.diamond, u.lollipop, u.maxfatigue, u.charm, u.showCharm);
        ok = run(ins);
        for (const DevShowSeed& s : u.shows) {
            // A starting dress missing from the catalogue is still stored, with type and charm 0.
            const DevDress* d = content.dress(s.pid);
            SqliteStatement& show = _db.cached("INSERT OR REPLACE INTO shows VALUES(?,?,?,?,?,?,?)");
            ok = ok && show.valid();
            // Leaves only the inner loop; the user loop stops on its next round because ok stays
            // false.
            if (!ok) break;
            bindAll(show, u.uid, s.pid, d ? d->fid : 0, d ? d->charm : 0, s.isShow, s.isForever, s.etimeMs);
            ok = run(show);
        }
    }
    ok = ok && _db.exec("INSERT INTO meta VALUES('seeded', '1')");
    _db.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

// Returns false for an unknown uid, with `out` untouched.
bool DevStore::wallet(int uid, Wallet& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    SqliteStatement& q =
        _db.cached("SELECT sex, gold, diamond, lollipop, maxfatigue, charm, showCharm FROM users WHERE uid = ?");
    if (!q.valid()) return false;
    bindAll(q, uid);
    if (q.step() != Step::Row) return false;
    out.uid = uid;
    out.sex = intColumn(q, 0);
    out.gold = intColumn(q, 1);
    out.diamond = q.columnDouble(2);
    out.lollipop = intColumn(q, 3);
    out.maxfatigue = intColumn(q, 4);
    out.charm = intColumn(q, 5);
    out.showCharm = intColumn(q, 6);
    return true;
}

// The result is in ascending pid order, and empty both for a user without dresses and when the
// statement is not valid.
std::vector<DevStore::Show> DevStore::shows(int uid) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Show> out;
    SqliteStatement& q =
        _db.cached("SELECT pid, fid, charm, isShow, isForever, etime FROM shows WHERE uid = ? ORDER BY pid");
    if (!q.valid()) return out;
    bindAll(q, uid);
    while (q.step() == Step::Row) {
        Show s;
        s.uid = uid;
        s.pid = intColumn(q, 0);
        s.fid = intColumn(q, 1);
        s.charm = intColumn(q, 2);
        s.isShow = intColumn(q, 3);
        s.isForever = intColumn(q, 4);
        s.etimeMs = q.columnInt64(5);
        out.push_back(s);
    }
    return out;
}

// Runs in three stages: read what is owned, price the list and compare it with the wallet, then
// pay and insert in one transaction. The lock spans all three, so no other call on this object can
// change the wallet between the check and the payment.
DevStore::BuyResult DevStore::buy(int uid, const std::vector<int>& pids, const DevContent& content, long long nowMs) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::set<int> owned;
    {
        SqliteStatement& q = _db.cached("SELECT pid FROM shows WHERE uid = ?");
        if (!q.valid()) return BuyResult::Failed;
        bindAll(q, uid);
        while (q.step() == Step::Row) owned.insert(intColumn(q, 0));
    }
    // Check everything first: a refused purchase changes nothing.
    std::vector<const DevDress*> toAdd;
    // Indexed by priceType(), 1 to 3; slot 0 stays unused. The sums are 64-bit because several int
    // prices can add up to more than an int holds.
    long long cost[4] = {0, 0, 0, 0};
    std::set<int> planned;
    for (int pid : pids) {
        if (pid <= 0) continue;
        const DevDress* d = content.dress(pid);
        if (!d) return BuyResult::UnknownDress;
        // Covers dresses listed twice and members already brought in by a package. With package 10
        // holding 11, the list {10, 11} charges for 10 only.
        if (owned.count(pid) || planned.count(pid)) continue;
        planned.insert(pid);
        cost[d->priceType()] += d->price();
        toAdd.push_back(d);
        // Members add nothing to the cost. Those already owned, already planned or missing from
        // the catalogue are passed over, and a member's own packages are not expanded.
        for (int member : d->packages) {
            const DevDress* m = content.dress(member);
            if (m && !owned.count(member) && planned.insert(member).second) toAdd.push_back(m);
        }
    }
    double gold = 0, diamond = 0, lollipop = 0;
    {
        SqliteStatement& q = _db.cached("SELECT gold, diamond, lollipop FROM users WHERE uid = ?");
        if (!q.valid()) return BuyResult::Failed;
        bindAll(q, uid);
        if (q.step() != Step::Row) return BuyResult::Failed;
        gold = intColumn(q, 0);
        diamond = q.columnDouble(1);
        lollipop = intColumn(q, 2);
    }
    // A balance equal to the cost is enough: 50 gold buys a dress of 50 coins.
    if (cost[1] > gold || cost[2] > diamond || cost[3] > lollipop) return BuyResult::WalletShort;

    if (!_db.exec("BEGIN IMMEDIATE")) return BuyResult::Failed;
    SqliteStatement& pay =
        _db.cached("UPDATE users SET gold = gold - ?, diamond = diamond - ?, lollipop = lollipop - ? WHERE uid = ?");
    bool ok = pay.valid();
    if (ok) {
        // The cast picks the double overload, matching the REAL diamond column.
        bindAll(pay, cost[1], static_cast<double>(cost[2]), cost[3], uid);
        ok = run(pay);
    }
    for (const DevDress* d : toAdd) {
        // The literal 0 is isShow: a bought dress is not worn until save puts it on.
        SqliteStatement& ins = _db.cached("INSERT OR REPLACE INTO shows VALUES(?,?,?,?,0,?,?)");
        ok = ok && ins.valid();
        if (!ok) break;
        // A dress's "forever" 0 is the one without time limit; the show's isForever says so.
        bool forever = d->forever == 0;
        // Days become milliseconds: vtime 7 ends 604,800,000 ms after nowMs. The product must be
        // 64-bit, as 25 days already exceed an int.
        long long end = forever ? 0 : nowMs + static_cast<long long>(d->vtime) * 86400000LL;
        bindAll(ins, uid, d->pid, d->fid, d->charm, forever ? 1 : 0, end);
        ok = run(ins);
    }
    _db.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? BuyResult::Bought : BuyResult::Failed;
}

// Builds the new outfit in memory from the owned rows, then clears every worn flag and sets the
// chosen ones. An empty list therefore undresses the user.
bool DevStore::save(int uid, const std::vector<int>& pids) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::map<int, int> fidOf;
    {
        SqliteStatement& q = _db.cached("SELECT pid, fid FROM shows WHERE uid = ?");
        if (!q.valid()) return false;
        bindAll(q, uid);
        while (q.step() == Step::Row) fidOf[intColumn(q, 0)] = intColumn(q, 1);
    }
    std::map<int, int> worn;  // fid -> pid
    for (int pid : pids) {
        auto it = fidOf.find(pid);
        // Keyed by dress type, so with 5 and 8 both of type 2, the list {5, 8} leaves worn[2] = 8.
        if (pid > 0 && it != fidOf.end()) worn[it->second] = pid;
    }
    if (!_db.exec("BEGIN IMMEDIATE")) return false;
    // Has to run before the loop below, which would otherwise have its flags wiped. Matching no
    // rows still ends in Done and counts as success.
    SqliteStatement& off = _db.cached("UPDATE shows SET isShow = 0 WHERE uid = ?");
    bool ok = off.valid();
    if (ok) ok = bindAll(off, uid) && run(off);
    for (const auto& entry : worn) {
        SqliteStatement& on = _db.cached("UPDATE shows SET isShow = 1 WHERE uid = ? AND pid = ?");
        ok = ok && on.valid() && bindAll(on, uid, entry.second) && run(on);
    }
    _db.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

// Matches the outfit text exactly, so callers must spell the same outfit the same way each time.
// `id` may be null when only existence matters.
bool DevStore::hasThumbnail(int uid, int sex, const std::string& outfit, long long* id) {
    std::lock_guard<std::mutex> lock(_mutex);
    SqliteStatement& q = _db.cached("SELECT id FROM thumbnails WHERE uid = ? AND sex = ? AND outfit = ?");
    if (!q.valid()) return false;
    bindAll(q, uid, sex, outfit);
    if (q.step() != Step::Row) return false;
    if (id) *id = q.columnInt64(0);
    return true;
}

// Updating on conflict keeps the existing row and its id, so an id from hasThumbnail then leads to
// the new picture; a REPLACE would assign another id.
bool DevStore::putThumbnail(int uid, int sex, const std::string& outfit, const std::string& png) {
    std::lock_guard<std::mutex> lock(_mutex);
    SqliteStatement& q = _db.cached(
        "INSERT INTO thumbnails(uid, sex, outfit, png) VALUES(?,?,?,?)"
        " ON CONFLICT(uid, sex, outfit) DO UPDATE SET png = excluded.png");
    if (!q.valid()) return false;
    bindAll(q, uid, sex, outfit);
    // Bound apart from the others because bindAll would bind a std::string as text.
    q.bindBlob(4, png);
    return run(q);
}

// `png` is changed only when a row with this id exists.
bool DevStore::thumbnail(long long id, std::string& png) {
    std::lock_guard<std::mutex> lock(_mutex);
    SqliteStatement& q = _db.cached("SELECT png FROM thumbnails WHERE id = ?");
    if (!q.valid()) return false;
    bindAll(q, id);
    if (q.step() != Step::Row) return false;
    png = q.columnBlob(0);
    return true;
}
