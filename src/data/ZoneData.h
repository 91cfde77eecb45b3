#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/JsonEvents.h"
#include "src/common/IDSSingleton.h"
#include "src/data/DressData.h"
#include "src/data/DressListReader.h"
#include "src/net/MKHttpClient.h"

// The dress catalogue of the dress-up zone: one record per pid from the dress-list and
// show-info replies, the dresses of each type sorted into pages of 8 as paged replies bring
// them, every package announced to the package records. Only grows: a dress missing from a
// later reply keeps its record and its page slot. Engine thread only.
class ZoneData : public IDSSingleton<ZoneData> {
public:
    static constexpr int PAGE_SIZE = 8;

    // Public so that tests can parse into a fresh catalogue of their own.
    ZoneData() = default;
    ~ZoneData() = default;

    // The requests below answer through the parsers; the object must outlive them. A failed
    // request never calls `done` (which may be empty everywhere); `onFailure` (may be empty)
    // hears its response code once, and MKHttpClient::kReplyNotParsed for a reply the parser
    // refuses, which then calls no `done` and leaves the catalogue as it was. Without a failure
    // handler a refused reply still calls `done` where the parse does not matter to it.

    // Requests the dress list (the server sends the whole list), parses it with paging, then
    // `done`.
    void updateDressPagsData(int uid, int page, int fid, std::function<void()> done,
                             MKHttpClient::FailureHandler onFailure = nullptr);
    // Requests the whole dress list for responseAllDressData.
    void updateAllDressData(std::function<void()> done, MKHttpClient::FailureHandler onFailure = nullptr);
    // Requests the show info of each pid; `done` when the last awaited reply was parsed. An
    // empty list sends nothing and never calls `done`; neither does a list of which one request
    // failed. `onFailure` hears only the first failure of the list.
    void updateDressListData(int uid, std::vector<int> pids, std::function<void()> done,
                             MKHttpClient::FailureHandler onFailure = nullptr);
    // Does nothing; neither `done` nor `onFailure` is called.
    void updateAllZoneData(std::function<void()> done, MKHttpClient::FailureHandler onFailure = nullptr);

    // A dress-list reply with paging; true when it held a "result" array.
    bool loadDressListHttpStr(std::string text);
    // A show-info reply (never places a dress); true when it held a "showInfo" object.
    bool loasdShowInfoHttpStr(std::string text);
    // The whole dress list without paging, then the parsed reply written compactly to
    // "DressData.json" under the writable path, replacing it in one step (unless the file is
    // still the one this catalogue wrote from a reply of the same text, which a rewrite would
    // leave byte for byte as it is); then `done`, never on
    // a parse error or a "result" that is not an array. A write that fails (a full disk, the
    // folder or file not writable) leaves the previous file, logs "cannot write <path>" and
    // still calls `done`: nothing reads the file, and the zone's data chain goes on from `done`.
    // True when the reply parsed and held a "result" array.
    bool responseAllDressData(std::string text, std::function<void()> done);
    // The record of one dress object, unplaced; the icon files are `iconFolder` + file names.
    static DressData createDressData(const rapidjson::Value& value, const std::string& iconFolder);

    // A copy; an unknown pid enters (and answers) an empty record with page index -1.
    DressData getDressData(int pid);
    // Page number to the pids on it, in arrival order; empty for a type without pages.
    std::map<int, std::vector<int>> getOneTypePageData(int fid) const;
    std::vector<int> getPageData(int fid, int page) const;
    // The download prefix, icon folder and resource folder of the last parsed reply ("" before).
    std::string getDownUrl() const { return _downloadPrefix; }
    std::string getIconPath() const { return _iconPath; }
    std::string getResPath() const { return _resPath; }
    // Show-info replies still awaited by updateDressListData.
    int getPendingShowInfoCount() const { return _pendingShowInfo; }

    // Where responseAllDressData writes.
    static std::string dressFilePath();

private:
    // The reply's top-level folders, and the download prefix from the settings.
    void takeFolders(std::string iconPath, std::string resPath);
    // `dress` made afresh from `value` as createDressData makes it, its buffers reused.
    static void fillDressData(const rapidjson::Value& value, const std::string& iconFolder, DressData& dress);
    // Stores the record, replacing one of its pid, and announces its package. A known dress
    // keeps its page index; with `placeIt` a dress not placed yet goes to the last page of its
    // type, or to a new page when that one holds 8. `dress` is left holding the replaced record
    // or nothing, to be filled again.
    void store(DressData& dress, bool placeIt);
    // Announces the dress's package to the package records, unless the records hold it as
    // `previous` (the stored record, null for a new dress) announced it in their generation.
    void announce(const DressData& dress, const DressData* previous);
    // Reads a dress-list reply whole into `outline`, without a tree; true when it parsed and
    // holds a "result" list. Nothing is stored: a reply that fails anywhere leaves the catalogue.
    static bool readDressListOutline(const std::string& text, DressListReader& outline);
    // Stores each dress of the list of a reply read whole with `outline` (placed on a page when
    // `placeIt`), reading the text a second time; every event of it also goes to `alsoTo`.
    void storeDressList(const std::string& text, const DressListReader& outline, bool placeIt,
                        engine::JsonEvents* alsoTo);
    // Frees a reply's text, and the pages of a reply of megabytes with it (giving pages back
    // costs a walk of the heap).
    static void giveBack(std::string& text);

    std::map<int, DressData> _dressMap;
    std::map<int, std::map<int, std::vector<int>>> _pageMap;
    // The package records' generation in which each pid's stored version was last recorded.
    std::unordered_map<int, uint64_t> _announced;
    // The whole list this catalogue last wrote: the reply text's hash and size, and the file
    // as the write left it.
    struct WrittenList {
        bool valid = false;
        size_t textHash = 0, textSize = 0;
        std::string path;
        engine::FileUtils::FileStamp stamp;
    };
    // Whether the file at `path` still holds what was last written there from a reply of this
    // size and hash.
    bool fileHolds(const std::string& path, size_t textSize, size_t textHash) const;

    WrittenList _written;
    std::string _downloadPrefix;
    std::string _iconPath;
    std::string _resPath;
    int _pendingShowInfo = 0;
};
