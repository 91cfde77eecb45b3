/*
 * Downloads replies, decodes and parses them, and stores a row per usable dress in SQLite. The
 * constructor opens the curl handle, the database and the prepared statement, and a run does
 * nothing unless all three exist. Replies pass one by one through the same body and decode
 * buffers, and the first failure ends the run. Replies committed before that stay in the database.
 */
#include "bench/support/PlainDressIngest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include "bench/support/PlainBase64.h"

namespace benchsupport {

namespace {

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFree {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// libcurl may hand over one reply in several pieces, so each is appended. Returning a count other
// than the bytes offered would make the transfer fail.
size_t append(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The data goes to a neighbouring ".tmp" file that is renamed over `path` only once it was
// written, synced and closed, so a failure on the way leaves the old file in place.
bool syncedWrite(const std::string& path, const char* data, size_t size) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, data, size) == ssize_t(size);
    // The call stands before `&& ok` so that the sync, and below it the close, still run after a
    // failed write; the other order would skip the close and leak the descriptor.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ok;
}

}  // namespace

// Members are destroyed in reverse order, so the statement is finalized before its database is
// closed. sqlite3_close refuses to close a connection that still has statements.
struct PlainDressIngest::Handles {
    std::unique_ptr<CURL, CurlFree> curl;
    std::unique_ptr<sqlite3, SqliteClose> db;
    std::unique_ptr<sqlite3_stmt, StatementFree> upsert;
};

PlainDressIngest::PlainDressIngest(const std::string& folder, std::string downloadPrefix)
    : _h(new Handles), _folder(folder), _prefix(std::move(downloadPrefix)) {
    _h->curl.reset(curl_easy_init());
    sqlite3* db = nullptr;
    const std::string file = folder + "plain.db";
    // SQLite usually hands back a connection even when opening fails, so it is closed here.
    // `_h->db` then stays null and ready() answers false.
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    _h->db.reset(db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE IF NOT EXISTS AnimationData (ID "
                 "TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, storagePath TEXT, isLatest TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    // Prepared after the table is made, since preparing checks the table's name and columns. On a
    // known ID only MD5 and isLatest change, and a row with the same MD5 is left alone. ifnull
    // lets a stored NULL count as different, because NULL <> 'x' is not true in SQL.
    sqlite3_prepare_v2(db,
                       "INSERT INTO AnimationData (ID, MD5, resURL, storagePath, isLatest) VALUES (?1, ?2, ?3, ?4, "
                       "'1') ON CONFLICT(ID) DO UPDATE SET MD5 = excluded.MD5, isLatest = '1' WHERE ifnull(MD5, '') "
                       "<> excluded.MD5",
                       -1, &statement, nullptr);
    _h->upsert.reset(statement);
}

// Defaulted here, where Handles is complete, because the unique_ptr has to be able to delete it.
PlainDressIngest::~PlainDressIngest() = default;

bool PlainDressIngest::ready() const { return _h->curl && _h->db && _h->upsert; }

bool PlainDressIngest::run(const std::vector<std::string>& urls) {
    _dresses = 0;
    bool ok = ready();
    for (size_t i = 0; i < urls.size() && ok; ++i) ok = takeIn(urls[i], i == 0);
    return ok;
}

bool PlainDressIngest::takeIn(const std::string& url, bool writeFile) {
    CURL* curl = _h->curl.get();
    _body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &_body);
    long status = 0;
    if (curl_easy_perform(curl) != CURLE_OK) return false;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // curl_easy_perform also succeeds for replies such as 404, so the status needs its own check.
    if (status != 200) return false;
    // Room for three bytes per whole group of four: 10 characters give 10 / 4 * 3 + 1 = 7, and the
    // decoder writes at most 6.
    _decoded.resize(_body.size() / 4 * 3 + 1);
    const size_t length = plain_base64_decode(_body.data(), _body.size(), _decoded.data());
    rapidjson::Document document;
    document.Parse(reinterpret_cast<const char*>(_decoded.data()), length);
    if (document.HasParseError() || !document.IsObject()) return false;
    auto result = document.FindMember("result");
    if (result == document.MemberEnd() || !result->value.IsArray()) return false;
    sqlite3* db = _h->db.get();
    sqlite3_stmt* upsert = _h->upsert.get();
    const std::string storage = _folder + "/AnimatonData/skindata/";
    std::string key, resUrl, path;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const rapidjson::Value& dress : result->value.GetArray()) {
        if (!dress.IsObject()) continue;
        auto pid = dress.FindMember("pid"), md5 = dress.FindMember("md5"), res = dress.FindMember("resUrl");
        if (pid == dress.MemberEnd() || md5 == dress.MemberEnd() || res == dress.MemberEnd()) continue;
        if (!pid->value.IsInt() || !md5->value.IsString() || !res->value.IsString()) continue;
        key = std::to_string(pid->value.GetInt());
        resUrl.assign(_prefix).append(res->value.GetString(), res->value.GetStringLength());
        path.assign(storage).append(key);
        // SQLITE_STATIC makes SQLite keep the pointers without copying. The three strings live
        // outside the loop and the document outlives it, so the bound text is still there when the
        // statement steps.
        sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, md5->value.GetString(), int(md5->value.GetStringLength()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 3, resUrl.data(), int(resUrl.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 4, path.data(), int(path.size()), SQLITE_STATIC);
        sqlite3_step(upsert);
        // A stepped statement must be reset before it can be bound again for the next dress.
        sqlite3_reset(upsert);
        ++_dresses;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (!writeFile) return true;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return syncedWrite(_folder + "DressData.json", buffer.GetString(), buffer.GetSize());
}

}  // namespace benchsupport
