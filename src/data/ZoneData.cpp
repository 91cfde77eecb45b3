#include "src/data/ZoneData.h"

#include <memory>
#include <string_view>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/FreedMemory.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "src/common/MKSettings.h"
#include "src/data/DressListReader.h"
#include "src/data/DressReader.h"
#include "src/data/JsonEventWriter.h"
#include "src/data/ReplyHandler.h"
#include "src/data/ReplyJson.h"
#include "src/net/MKHttpClient.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataBase.h"

namespace {

// A reply this long (a catalogue of thousands of dresses) leaves pages worth giving back.
constexpr size_t kLargeReplyBytes = 4u << 20;

}  // namespace

void ZoneData::updateDressPagsData(int uid, int page, int fid, std::function<void()> done,
                                   MKHttpClient::FailureHandler onFailure) {
    // The reply is not read after its handler: it is moved, not copied (megabytes for a large
    // catalogue).
    auto load = [this](std::string& body) { return loadDressListHttpStr(std::move(body)); };
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestDressList(makeReplyHandler(load, std::move(done), onFailure),
                                                                 uid, page, fid, PAGE_SIZE, onFailure);
}

void ZoneData::updateAllDressData(std::function<void()> done, MKHttpClient::FailureHandler onFailure) {
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestAllDressData(
        [this, done = std::move(done), onFailure](std::string& body) {
            if (!responseAllDressData(std::move(body), done) && onFailure) onFailure(MKHttpClient::kReplyNotParsed);
        },
        onFailure);
}

void ZoneData::updateDressListData(int uid, std::vector<int> pids, std::function<void()> done,
                                   MKHttpClient::FailureHandler onFailure) {
    // Set to the full count before the first request goes out, so an early reply cannot bring it
    // to 0 while others are still unsent.
    _pendingShowInfo = static_cast<int>(pids.size());
    // One failure ends the wait for the whole list: the handler hears it once, `done` never.
    auto failed = std::make_shared<bool>(false);
    // Stays empty when the caller gave no handler, and then nothing sets the shared flag.
    MKHttpClient::FailureHandler onceFailed;
    if (onFailure) {
        onceFailed = [failed, onFailure](int code) {
            if (*failed) return;
            *failed = true;
            // Called after the flag is set, so a further failure raised from inside the handler is
            // already ignored.
            onFailure(code);
        };
    }
    for (int pid : pids) {
        IDSSingleton<MKHttpProtocl>::GetInstance()->requestShowInfo(
            [this, done, onceFailed, failed](std::string& body) {
                const bool parsed = loasdShowInfoHttpStr(body);
                // Counts refused replies too, since each one is an answer no longer awaited. A
                // request that fails goes to onceFailed and does not pass here.
                --_pendingShowInfo;
                if (!parsed && onceFailed) onceFailed(MKHttpClient::kReplyNotParsed);
                // Must follow the failure call above, which sets the flag. With three pids and a
                // handler, if the last reply is refused the count reaches 0 but the flag holds
                // done back; without a handler done would run.
                if (_pendingShowInfo == 0 && !*failed && done) done();
            },
            uid, pid, onceFailed);
    }
}

void ZoneData::updateAllZoneData(std::function<void()>, MKHttpClient::FailureHandler) {}

DressData ZoneData::createDressData(const rapidjson::Value& value, const std::string& iconFolder) {
    DressData dress;
    fillDressData(value, iconFolder, dress);
    return dress;
}

void ZoneData::fillDressData(const rapidjson::Value& value, const std::string& iconFolder, DressData& dress) {
    DressReader reader(dress);
    reader.start();
    if (value.IsObject()) engine::JsonReader::replay(value, reader);
    reader.complete(iconFolder);
}

void ZoneData::takeFolders(std::string iconPath, std::string resPath) {
    _downloadPrefix = MKSettings::current().downloadPrefix();
    _iconPath = std::move(iconPath);
    _resPath = std::move(resPath);
}

void ZoneData::store(DressData& dress, bool placeIt) {
    const int pid = dress.pid;
    auto stored = _dressMap.lower_bound(pid);
    const bool known = stored != _dressMap.end() && stored->first == pid;
    if (known) dress.pageIndex = stored->second.pageIndex;
    if (placeIt && dress.pageIndex < 0) {
        std::map<int, std::vector<int>>& pages = _pageMap[dress.fid];
        int page = pages.empty() ? 0 : static_cast<int>(pages.size()) - 1;
        if (pages[page].size() >= static_cast<size_t>(PAGE_SIZE)) ++page;
        pages[page].push_back(pid);
        dress.pageIndex = page;
    }
    announce(dress, known ? &stored->second : nullptr);
    if (known) {
        // The old record's buffers go back to `dress`, for the next one to fill.
        std::swap(stored->second, dress);
    } else {
        _dressMap.emplace_hint(stored, pid, std::move(dress));
    }
}

void ZoneData::announce(const DressData& dress, const DressData* previous) {
    DataBase* records = DataBase::GetInstance();
    // The record store keeps a known package's address and takes a version only when it changed:
    // the same version announced again in the store's generation would write nothing. (The
    // catalogue is the one writer of package versions; the generation covers everything else
    // that can change the rows: a reopened or replaced file, a failed commit, a delete.)
    const uint64_t generation = records->recordsGeneration();
    auto announced = _announced.find(dress.pid);
    if (previous && generation != 0 && announced != _announced.end() && announced->second == generation &&
        previous->md5 == dress.md5)
        return;
    if (records->insertData(std::to_string(dress.pid), dress.md5, _downloadPrefix + dress.resUrl)) {
        _announced[dress.pid] = records->recordsGeneration();
    } else if (announced != _announced.end()) {
        _announced.erase(announced);
    }
}

bool ZoneData::readDressListOutline(const std::string& text, DressListReader& outline) {
    if (auto error = replyjson::read(text, outline)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return false;
    }
    return outline.hasList();
}

void ZoneData::storeDressList(const std::string& text, const DressListReader& outline, bool placeIt,
                              engine::JsonEvents* alsoTo) {
    takeFolders(outline.iconPath(), outline.resPath());
    _announced.reserve(_dressMap.size() + outline.listSize());
    // One record is filled per element; a known dress's old record comes back to be filled next.
    DressListReader records(
        _iconPath, [this, placeIt](DressData& dress) { store(dress, placeIt); }, alsoTo);
    // The text read whole a moment ago reads the same again.
    if (auto error = replyjson::read(text, records)) engine::log("dress list: read again: %s", error.message.c_str());
}

void ZoneData::giveBack(std::string& text) {
    const bool large = text.size() >= kLargeReplyBytes;
    std::string().swap(text);
    if (large) engine::returnFreedMemory();
}

bool ZoneData::loadDressListHttpStr(std::string text) {
    DressListReader outline;
    const bool taken = readDressListOutline(text, outline);
    if (taken) storeDressList(text, outline, true, nullptr);
    giveBack(text);
    return taken;
}

bool ZoneData::loasdShowInfoHttpStr(std::string text) {
    rapidjson::Document document;
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s ", error.message.c_str());
        return false;
    }
    const rapidjson::Value* info = replyjson::objectMember(document, "showInfo");
    if (!info) return false;
    takeFolders(replyjson::stringMember(document, "iconPath"), replyjson::stringMember(document, "resPath"));
    DressData dress = createDressData(*info, _iconPath);
    store(dress, false);
    return true;
}

bool ZoneData::responseAllDressData(std::string text, std::function<void()> done) {
    DressListReader outline;
    if (!readDressListOutline(text, outline)) {
        giveBack(text);
        return false;
    }
    const std::string path = dressFilePath();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const size_t textHash = std::hash<std::string_view>()(text);
    if (fileHolds(path, text.size(), textHash)) {
        // Writing would change the file's date and nothing else, at the cost of a synced write
        // of the whole list on the engine thread at every opening of the zone.
        storeDressList(text, outline, false, nullptr);
    } else {
        // The file is written as the records are made, from the same reading of the text.
        bool stored = false;
        const auto write = [&](const engine::FileUtils::Sink& sink) {
            JsonEventWriter writer(sink);
            storeDressList(text, outline, false, &writer);
            stored = true;
            return writer.finish();
        };
        _written.valid = files->writeFileAtomically(write, path);
        if (_written.valid) {
            _written.textHash = textHash;
            _written.textSize = text.size();
            _written.path = path;
            _written.stamp = files->stampOf(path);
        } else {
            engine::log("cannot write %s", path.c_str());
        }
        if (!stored) storeDressList(text, outline, false, nullptr);
    }
    giveBack(text);
    if (done) done();
    return true;
}

bool ZoneData::fileHolds(const std::string& path, size_t textSize, size_t textHash) const {
    return _written.valid && _written.path == path && _written.textSize == textSize && _written.textHash == textHash &&
           engine::FileUtils::getInstance()->stampOf(path) == _written.stamp;
}

std::string ZoneData::dressFilePath() { return engine::FileUtils::getInstance()->getWritablePath() + "DressData.json"; }

DressData ZoneData::getDressData(int pid) {
    auto it = _dressMap.find(pid);
    if (it != _dressMap.end()) return it->second;
    DressData empty;
    // store treats this entry as known but unplaced, so a later paged reply fills it and still
    // gives the dress a slot.
    _dressMap[pid] = empty;
    return empty;
}

std::map<int, std::vector<int>> ZoneData::getOneTypePageData(int fid) const {
    auto pages = _pageMap.find(fid);
    return pages == _pageMap.end() ? std::map<int, std::vector<int>>() : pages->second;
}

std::vector<int> ZoneData::getPageData(int fid, int page) const {
    // Looked up with find because operator[] would enter empty pages, and store takes the number
    // of pages as the guide to the last one.
    auto pages = _pageMap.find(fid);
    if (pages == _pageMap.end()) return std::vector<int>();
    auto ids = pages->second.find(page);
    return ids == pages->second.end() ? std::vector<int>() : ids->second;
}
