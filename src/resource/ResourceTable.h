#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "src/common/SqliteDatabase.h"

namespace engine {
class Node;
}
class DataManager;
class FetchTicket;

// The shared design of the two resource record stores: one table of five text columns (key,
// "MD5", "resURL", "storagePath", "isLatest") in "database/SkinDataBase.db" under the writable
// path, one connection per store kept open for the process, and fetching through download
// jobs. Engine thread only.
//
// Writes are batched: the first write of a frame opens a transaction and the start of the next
// frame commits it, so a catalogue reply that announces thousands of resources costs one
// commit; a download's mark of current is committed before its answer is given. The
// write-ahead journal keeps the file consistent across a crash.
class ResourceTable {
public:
    // Opens the file, creating the table when missing. On failure "open faile" goes to the
    // platform log; a file that is no usable record database is then moved aside (see
    // moveAside) and a fresh one opened in its place.
    bool createDataBase();
    bool insertData(std::string key, std::string version, std::string url);
    // `column` must be one of the table's five columns; any other name fails.
    bool updataDataBase(std::string column, std::string value, std::string key);
    bool deleteData(std::string key);
    // A row exists and its key does not begin with "0".
    bool isExist(std::string key);
    // "" when there is no such row (or column), no database, or a NULL cell.
    std::string selectDateBase(std::string column, std::string key);
    bool closeDataBase();

    // Answers with the local path once the resource is current; fetches it first when due.
    // `host` may be null; when it is released before the fetch ends, `callback` is not called.
    // Requests for a key whose fetch is running join it. False only when the database could
    // not be opened (callback("") was called).
    bool downLoadRes(std::string key, std::function<void(std::string)> callback, engine::Node* host);
    // The same, its download queued at `priority` among the download jobs (higher first,
    // DataManager::setPriority); a request that joins a running fetch moves it up to its own
    // priority when that is higher. The form above uses the store's defaultPriority().
    bool downLoadRes(std::string key, std::function<void(std::string)> callback, engine::Node* host, int priority);

    // Commits the open batch of writes now (also done at the start of the next frame).
    bool commitPendingWrites();

    // Changes whenever the rows may no longer hold what was written through this store: at
    // every open of the connection (the file may be another or a fresh one), when a batch fails
    // to commit, and when a row is deleted or a column other than "isLatest" is set. Unique in
    // the process; 0 while closed. A writer that remembers what it recorded in one generation
    // may skip writing it again in the same generation.
    uint64_t recordsGeneration() const { return _generation; }

    // The last download that completed in this process for the resource at `storagePath`: an id
    // unique in the process (every answer of one download shares it, a fresh download has a new
    // one), or 0 when none did. Lets a reader of the files tell a fresh copy from one it read.
    unsigned long long lastDownloadOf(const std::string& storagePath) const;

    // The database file's path.
    static std::string databasePath();

protected:
    ResourceTable(std::string table, std::string keyColumn);
    virtual ~ResourceTable();
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

    // Where this store's downloads queue when the caller names no priority.
    virtual int defaultPriority() const { return 0; }
    // The local path recorded at insert; `writable` is the engine's writable path.
    virtual std::string storagePathFor(const std::string& writable, const std::string& key,
                                       const std::string& url) const = 0;
    // Whether the local copy at `storagePath` is on disk.
    virtual bool isPresent(const std::string& storagePath) const = 0;
    // The name of the download on its host.
    virtual std::string jobName(const std::string& key, const std::string& storagePath) const = 0;
    // Runs after a successful download of the resource recorded at `storagePath`: checks it,
    // marks the row current when it passes, and tidies up. Answers the local path, or "" when
    // the download is not usable.
    virtual std::string finishDownload(const std::string& key, const std::string& storagePath) = 0;

    const std::string& table() const { return _table; }
    const std::string& keyColumn() const { return _keyColumn; }

private:
    struct Waiter {
        std::function<void(std::string)> callback;
        bool hosted = false;
        FetchTicket* ticket = nullptr;  // valid while `alive` has not expired; null without host
        std::weak_ptr<void> alive;
    };
    struct Fetch {
        engine::RefPtr<DataManager> job;  // held until its final report
        std::string storagePath;
        std::vector<Waiter> waiters;
        int priority = 0;
    };

    // The five columns by index, so a lookup finds its statement without any text compare
    // beyond the column name's.
    enum Column { kKey, kMd5, kUrl, kPath, kLatest, kColumns };
    int columnIndex(const std::string& column) const;
    // The statement of `sql`, prepared on first use after the connection opened and kept in
    // `slot` until it closes; the caller resets it after its step.
    SqliteStatement& prepared(SqliteStatement*& slot, const std::string& sql);
    void forgetStatements();

    enum class OpenOutcome { Usable, Broken, Failed };
    // Opens the file and checks that it takes this store's statements; Broken when it is no
    // usable record database (not one, corrupt, tables of another shape, a folder), Failed for
    // any other reason (no permission, a full disk, a lock). Closed unless Usable.
    OpenOutcome openAndCheck(const std::string& path);
    // Renames the broken file (and its journal) to a name with the time, logging both names;
    // every store's connection closes first. False when it cannot be renamed.
    bool moveAside(const std::string& path);
    // Whether the open file's table takes every statement of this store.
    bool takesEveryStatement();
    // The stores alive in the process (both share the one file).
    static std::vector<ResourceTable*>& tables();

    bool ensureOpen();
    // A new generation (see recordsGeneration); 0 while closed.
    void renewGeneration();
    bool beginWrite();
    bool runWrite(SqliteStatement*& slot, const std::string& sql, std::initializer_list<const std::string*> values);
    Waiter makeWaiter(std::function<void(std::string)> callback, engine::Node* host, const std::string& name);
    void startFetch(const std::string& key, const std::string& storagePath, const std::string& folder, Waiter waiter,
                    int priority);
    void endFetch(const std::string& key, const std::string& answer, bool succeeded);

    std::string _table;
    std::string _keyColumn;
    // Statement texts, built once from the table's own names: the five columns are the only
    // names ever put into statement text.
    std::string _columns[kColumns];
    std::string _selectKeySql, _insertSql, _upsertSql, _deleteSql, _selectCurrentSql;
    std::string _selectSql[kColumns], _updateSql[kColumns];
    // Prepared statements of the open connection (owned by it); null until first used.
    SqliteStatement* _selectKeyStmt = nullptr;
    SqliteStatement* _insertStmt = nullptr;
    SqliteStatement* _upsertStmt = nullptr;
    SqliteStatement* _deleteStmt = nullptr;
    SqliteStatement* _selectCurrentStmt = nullptr;
    SqliteStatement* _selectStmt[kColumns] = {};
    SqliteStatement* _updateStmt[kColumns] = {};
    // The writable path when the connection opened: where the file and the resources live.
    std::string _writablePath;
    std::map<std::string, Fetch> _fetches;
    uint64_t _generation = 0;
    // Storage path -> the id of its last completed download.
    std::map<std::string, unsigned long long> _lastDownloads;
    SqliteDatabase _db;
    // The batch's commit is posted to the next frame; a store freed before it (its connection
    // commits as it closes) is found gone through this.
    std::shared_ptr<ResourceTable*> _alive = std::make_shared<ResourceTable*>(this);
};
