// Parsing a paged dress-list reply with its package announcements (ZoneData::loadDressListHttpStr
// and the frame's commit) beside a plain RapidJSON parse of the same text plus raw SQLite inserts
// of the same rows in one transaction. The two run interleaved, round by round, in alternating
// order; the figure is the median of the per-round ratios. Goal: within 2x of the baseline, and
// time per dress about the same at 2,000 and 20,000 dresses (linear growth).
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "src/common/MKSettings.h"
#include "src/data/ZoneData.h"
#include "src/resource/DataBase.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A reply as the server sends it (decoded): every member of a dress, nine types.
std::string replyOf(int dresses) {
    std::string text = "{\"code\":0,\"iconPath\":\"icon/dress/\",\"resPath\":\"AnimatonData/skindata/\",\"result\":[";
    for (int i = 0; i < dresses; ++i) {
        int pid = 100000 + i;
        std::string n = std::to_string(pid);
        char md5[33];
        std::snprintf(md5, sizeof md5, "%032x", static_cast<unsigned>(pid) * 2654435761u);
        if (i) text += ",";
        text += "{\"pid\":" + n + ",\"pname\":\"%E8%8A%B1%20" + n + "\",\"diamond\":" + std::to_string(pid % 3) +
                ",\"coin\":" + std::to_string(pid % 2 * 10) +
                ",\"lolipop\":4,\"discount\":0.8,\"charm\":" + std::to_string(pid % 11) +
                ",\"fid\":" + std::to_string(pid % 9 + 1) + ",\"iconUrl\":\"/icon/dress/" + n +
                ".png\",\"resUrl\":\"/res/" + n + ".zip\",\"md5\":\"" + md5 + "\",\"pdesc\":\"about " + n +
                "\",\"forever\":1,\"saleIcon\":\"\",\"saleType\":0,\"vtime\":0,\"packages\":[]}";
    }
    return text + "]}";
}

void removeDatabaseFiles(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file + suffix);
}

// The module: a fresh catalogue and a fresh record file; the reply parsed and the batch committed.
double moduleRound(const std::string& reply) {
    DataBase* db = DataBase::GetInstance();
    db->closeDataBase();
    removeDatabaseFiles(DataBase::databasePath());
    db->createDataBase();
    ZoneData zone;
    auto start = Clock::now();
    bool parsed = zone.loadDressListHttpStr(reply);
    db->commitPendingWrites();
    double seconds = secondsSince(start);
    if (!parsed) std::fprintf(stderr, "the reply did not parse\n");
    return seconds;
}

// The baseline: a plain parse, then the same rows through one prepared insert in one transaction.
double baselineRound(const std::string& reply, const std::string& folder) {
    const std::string file = folder + "raw.db";
    removeDatabaseFiles(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE AnimationData (ID TEXT NOT NULL "
                 "UNIQUE, MD5 TEXT, resURL TEXT, storagePath TEXT, isLatest TEXT)",
                 nullptr, nullptr, nullptr);
    const std::string prefix = MKSettings::current().downloadPrefix();
    auto start = Clock::now();
    rapidjson::Document document;
    document.Parse(reply.c_str(), reply.size());
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO AnimationData VALUES (?1, ?2, ?3, ?4, '1')", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& dress : document["result"].GetArray()) {
        std::string key = std::to_string(dress["pid"].GetInt());
        std::string url = prefix + dress["resUrl"].GetString();
        std::string path = folder + "/AnimatonData/skindata/" + key;
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, dress["md5"].GetString(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, url.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    double seconds = secondsSince(start);
    sqlite3_close(db);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Result {
    int dresses;
    double moduleMs, baselineMs, ratio;
    std::vector<double> ratios;  // per round, sorted
};

// The ratio at fraction q of the sorted per-round ratios (linear between neighbours).
double quantile(const std::vector<double>& sorted, double q) {
    const double at = q * double(sorted.size() - 1);
    const size_t i = size_t(at);
    return i + 1 < sorted.size() ? sorted[i] + (at - double(i)) * (sorted[i + 1] - sorted[i]) : sorted[i];
}

Result measure(int dresses, int rounds, const std::string& folder) {
    const std::string reply = replyOf(dresses);
    moduleRound(reply);
    baselineRound(reply, folder);
    std::vector<double> module, baseline, ratios;
    for (int round = 0; round < rounds; ++round) {
        double m, b;
        if (round % 2) {
            m = moduleRound(reply);
            b = baselineRound(reply, folder);
        } else {
            b = baselineRound(reply, folder);
            m = moduleRound(reply);
        }
        module.push_back(m);
        baseline.push_back(b);
        ratios.push_back(m / b);
    }
    std::sort(ratios.begin(), ratios.end());
    return Result{dresses, median(module) * 1e3, median(baseline) * 1e3, median(ratios), ratios};
}

}  // namespace

int main() {
    testsupport::setUpHeadlessEngine();
    testsupport::TempDir dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    MKSettings::current().downloadBaseUrl = "http://127.0.0.1:8080";

    std::vector<Result> results = {measure(2000, 21, dir.path()), measure(20000, 9, dir.path())};
    bool met = true;
    for (const Result& r : results) {
        std::printf("dress list of %6d: module %8.2f ms, baseline %8.2f ms, median ratio %.2fx (%.2f us per dress)\n",
                    r.dresses, r.moduleMs, r.baselineMs, r.ratio, r.moduleMs * 1e3 / r.dresses);
        met = met && r.ratio <= 2.0;
        // The same figures in the shared summary's form, so scripts/bench.sh tables them.
        std::printf(
            "RATIO dress_list_%d median=%.3f iqr=%.3f..%.3f range=%.3f..%.3f goal<=2.00 project_us=%.3f "
            "reference_us=%.3f rounds=%zu repeats=1 %s\n",
            r.dresses, r.ratio, quantile(r.ratios, 0.25), quantile(r.ratios, 0.75), r.ratios.front(), r.ratios.back(),
            r.moduleMs * 1e3, r.baselineMs * 1e3, r.ratios.size(), r.ratio <= 2.0 ? "met" : "NOT-met");
    }
    double growth = (results[1].moduleMs / results[1].dresses) / (results[0].moduleMs / results[0].dresses);
    std::printf("time per dress at 20,000 / at 2,000: %.2f (1.00 is linear)\n", growth);
    std::printf("goal within 2x of the baseline: %s\n", met ? "met" : "missed");
    return 0;
}
