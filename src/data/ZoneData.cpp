/*
 * Builds the dress catalogue from server replies. The paged list, the full list and the show info
 * share one path: parse the text, take the folders, turn each JSON object into a DressData, then
 * store it by pid. The folders must come before the dresses, because the icon file names and
 * package addresses are built from them. The callers differ in whether store may put a dress on a
 * page, and the full list is also written to disk.
 */
#include "src/data/ZoneData.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/CheckedNumber.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "src/common/MKSettings.h"
#include "src/data/ReplyHandler.h"
#include "src/data/ReplyJson.h"
#include "src/net/MKHttpClient.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataBase.h"

namespace {

// `folder` + the text after the last "/" of `url`; "" for an empty url.
std::string fileIn(const std::string& folder, const std::string& url) {
    // Without this test an empty url would give the bare folder, which looks like a file path.
    if (url.empty()) return std::string();
    size_t slash = url.rfind('/');
    // For folder "icons/" and url "a/b/hat.png" the last slash is at 3, so name is 4 and the
    // result "icons/hat.png". A url without a slash is used whole.
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    std::string file;
    file.reserve(folder.size() + url.size() - name);
    file.append(folder).append(url, name, std::string::npos);
    return file;
}

std::string compact(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

void ZoneData::updateDressPagsData(int uid, int page, int fid, std::function<void()> done,
                                   MKHttpClient::FailureHandler onFailure) {
    auto load = [this](std::string& body) { return loadDressListHttpStr(body); };
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestDressList(makeReplyHandler(load, std::move(done), onFailure),
                                                                 uid, page, fid, PAGE_SIZE, onFailure);
}

void ZoneData::updateAllDressData(std::function<void()> done, MKHttpClient::FailureHandler onFailure) {
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestAllDressData(
        [this, done = std::move(done), onFailure](std::string& body) {
            // The parser calls done itself on success, after writing the file, so this request
            // does not use makeReplyHandler. A refused reply therefore skips done even when there
            // is no failure handler.
            if (!responseAllDressData(body, done) && onFailure) onFailure(MKHttpClient::kReplyNotParsed);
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

namespace {

// Ties a JSON name to the DressData field it fills, so one loop can serve all integer fields.
struct IntField {
    std::string_view name;
    int DressData::*member;
};
struct TextField {
    std::string_view name;
    std::string DressData::*member;
};

// An entry's position is also its bit in createDressData's seen mask. The two tables and the two
// members handled by hand need 9 + 6 + 2 = 17 bits, and the mask has 32.
const IntField kIntFields[] = {
    {"pid", &DressData::pid},         {"diamond", &DressData::diamond},   {"coin", &DressData::coin},
    {"lolipop", &DressData::lolipop}, {"charm", &DressData::charm},       {"fid", &DressData::fid},
    {"forever", &DressData::forever}, {"saleType", &DressData::saleType}, {"vtime", &DressData::vtime},
};
const TextField kTextFields[] = {
    {"pname", &DressData::pname}, {"iconUrl", &DressData::iconUrl}, {"resUrl", &DressData::resUrl},
    {"md5", &DressData::md5},     {"pdesc", &DressData::pdesc},     {"saleIcon", &DressData::saleIcon},
};
constexpr size_t kIntCount = sizeof kIntFields / sizeof *kIntFields;
constexpr size_t kTextCount = sizeof kTextFields / sizeof *kTextFields;

void readPackages(const rapidjson::Value& members, std::vector<int>& packages) {
    for (const rapidjson::Value& member : members.GetArray()) {
        // Only members that name a dress: anything else would try on dress 0.
        if (!member.IsObject()) continue;
        auto propid = member.FindMember("propid");
        if (propid == member.MemberEnd()) continue;
        // An id that is not a number or does not fit an int is left out, not entered as 0;
        // repeated ids are kept, in the order sent.
        if (std::optional<int> id = engine::jsonInteger<int>(propid->value)) packages.push_back(*id);
    }
}

}  // namespace

DressData ZoneData::createDressData(const rapidjson::Value& value, const std::string& iconFolder) {
    DressData dress;
    if (value.IsObject()) {
        // One pass over the members (a catalogue reply holds thousands of dresses); the first of
        // two members with one name counts, as a lookup by name would find it.
        uint32_t seen = 0;
        for (const auto& member : value.GetObject()) {
            std::string_view name(member.name.GetString(), member.name.GetStringLength());
            const rapidjson::Value& v = member.value;
            uint32_t bit = 1;
            bool matched = false;
            for (size_t i = 0; i < kIntCount && !matched; ++i, bit <<= 1) {
                if (name != kIntFields[i].name) continue;
                matched = true;
                // A first value of the wrong type reads as 0 and still marks the name as seen, so
                // a later duplicate with a usable value is ignored.
                if (!(seen & bit)) dress.*kIntFields[i].member = engine::jsonInteger<int>(v).value_or(0);
                seen |= bit;
            }
            // Text fields take the bits after the integers: with 9 integers, "pname" has bit 9 and
            // "saleIcon" bit 14.
            bit = 1u << kIntCount;
            for (size_t i = 0; i < kTextCount && !matched; ++i, bit <<= 1) {
                if (name != kTextFields[i].name) continue;
                matched = true;
                // A value that is not a string leaves the field at its default, and the name still
                // counts as seen.
                if (!(seen & bit) && v.IsString())
                    (dress.*kTextFields[i].member).assign(v.GetString(), v.GetStringLength());
                seen |= bit;
            }
            if (matched) continue;
            // "discount" takes the first bit after both tables, 15, and "packages" the next, 16.
            bit = 1u << (kIntCount + kTextCount);
            if (name == "discount") {
                if (!(seen & bit) && v.IsNumber()) dress.discount = v.GetDouble();
                seen |= bit;
            } else if (name == "packages") {
                if (!(seen & (bit << 1)) && v.IsArray()) readPackages(v, dress.packages);
                seen |= bit << 1;
            }
        }
    }
    dress.pname = MKHttpClient::urlDecode(std::move(dress.pname));
    // Derived only after the loop, because members can arrive in any order and iconUrl may come
    // last.
    dress.iconFile = fileIn(iconFolder, dress.iconUrl);
    dress.saleIconFile = fileIn(iconFolder, dress.saleIcon);
    dress.updatePrice();
    // A negative index means not on a page yet; store either carries over the known index or
    // assigns one.
    dress.pageIndex = -1;
    return dress;
}

void ZoneData::takeFolders(const rapidjson::Value& reply) {
    // Read from the settings for each accepted reply, so a changed setting applies from the next
    // one. The two folders below become "" when the reply lacks them.
    _downloadPrefix = MKSettings::current().downloadPrefix();
    _iconPath = replyjson::stringMember(reply, "iconPath");
    _resPath = replyjson::stringMember(reply, "resPath");
}

void ZoneData::store(DressData dress, bool placeIt) {
    const int pid = dress.pid;
    // One search serves both cases: it finds the record of this pid, or else the position where
    // the new one is inserted below.
    auto stored = _dressMap.lower_bound(pid);
    const bool known = stored != _dressMap.end() && stored->first == pid;
    // The fresh record arrives with -1; without this copy a known dress would be placed a second
    // time by the next paged reply.
    if (known) dress.pageIndex = stored->second.pageIndex;
    // Also true for a known dress that so far came only through show info or the unpaged list,
    // which then gets its slot now.
    if (placeIt && dress.pageIndex < 0) {
        std::map<int, std::vector<int>>& pages = _pageMap[dress.fid];
        // Pages are numbered from 0 without gaps, so the count less one is the last page.
        int page = pages.empty() ? 0 : static_cast<int>(pages.size()) - 1;
        // The lookup creates page 0 for a new type. With 8 dresses on page 0, the ninth finds it
        // full and opens page 1.
        if (pages[page].size() >= static_cast<size_t>(PAGE_SIZE)) ++page;
        pages[page].push_back(pid);
        dress.pageIndex = page;
    }
    // Must run before the moves below, which empty the md5 and resUrl read here.
    DataBase::GetInstance()->insertData(std::to_string(pid), dress.md5, _downloadPrefix + dress.resUrl);
    if (known) {
        stored->second = std::move(dress);
    } else {
        _dressMap.emplace_hint(stored, pid, std::move(dress));
    }
}

bool ZoneData::storeDressList(const std::string& text, bool placeIt, rapidjson::Document& document) {
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return false;
    }
    const rapidjson::Value* result = replyjson::arrayMember(document, "result");
    if (!result) return false;
    // Placed after the check for the list, so a refused reply leaves the folders as they were.
    takeFolders(document);
    for (const rapidjson::Value& element : result->GetArray()) {
        if (!element.IsObject()) {
            engine::log("dress list: an element is not an object, skipped");
            continue;
        }
        // An element with no readable pid is not skipped; it is stored under DressData's default
        // pid.
        store(createDressData(element, _iconPath), placeIt);
    }
    return true;
}

bool ZoneData::loadDressListHttpStr(std::string text) {
    rapidjson::Document document;
    // The document is a parameter only for responseAllDressData, which writes it out afterwards;
    // here it is dropped.
    return storeDressList(text, true, document);
}

bool ZoneData::loasdShowInfoHttpStr(std::string text) {
    rapidjson::Document document;
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s ", error.message.c_str());
        return false;
    }
    const rapidjson::Value* info = replyjson::objectMember(document, "showInfo");
    if (!info) return false;
    takeFolders(document);
    store(createDressData(*info, _iconPath), false);
    return true;
}

bool ZoneData::responseAllDressData(std::string text, std::function<void()> done) {
    rapidjson::Document document;
    if (!storeDressList(text, false, document)) return false;
    const std::string path = dressFilePath();
    // Writes the whole parsed reply, not the catalogue, so elements skipped while storing are in
    // the file too.
    if (!engine::FileUtils::getInstance()->writeFileAtomically(compact(document), path))
        engine::log("cannot write %s", path.c_str());
    if (done) done();
    return true;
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
