#include "src/data/ZoneData.h"

#include <rapidjson/writer.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/CheckedNumber.h"
#include "engine/base/FileUtils.h"
#include "engine/base/FreedMemory.h"
#include "engine/base/Log.h"
#include "src/common/MKSettings.h"
#include "src/data/JsonChunkStream.h"
#include "src/data/ReplyHandler.h"
#include "src/data/ReplyJson.h"
#include "src/net/MKHttpClient.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataBase.h"

namespace {

// `file` = `folder` + the text after the last "/" of `url`; "" for an empty url. Assigned in
// place, so a record filled again keeps its buffer.
void fileIn(const std::string& folder, const std::string& url, std::string& file) {
    file.clear();
    if (url.empty()) return;
    size_t slash = url.rfind('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    file.reserve(folder.size() + url.size() - name);
    file.append(folder).append(url, name, std::string::npos);
}

// `document` written compactly, piece by piece, to the sink.
bool compact(const rapidjson::Document& document, const engine::FileUtils::Sink& sink) {
    JsonChunkStream stream(sink);
    rapidjson::Writer<JsonChunkStream> writer(stream);
    document.Accept(writer);
    stream.Flush();
    return stream.ok();
}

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
    _pendingShowInfo = static_cast<int>(pids.size());
    // One failure ends the wait for the whole list: the handler hears it once, `done` never.
    auto failed = std::make_shared<bool>(false);
    MKHttpClient::FailureHandler onceFailed;
    if (onFailure) {
        onceFailed = [failed, onFailure](int code) {
            if (*failed) return;
            *failed = true;
            onFailure(code);
        };
    }
    for (int pid : pids) {
        IDSSingleton<MKHttpProtocl>::GetInstance()->requestShowInfo(
            [this, done, onceFailed, failed](std::string& body) {
                const bool parsed = loasdShowInfoHttpStr(body);
                --_pendingShowInfo;
                if (!parsed && onceFailed) onceFailed(MKHttpClient::kReplyNotParsed);
                if (_pendingShowInfo == 0 && !*failed && done) done();
            },
            uid, pid, onceFailed);
    }
}

void ZoneData::updateAllZoneData(std::function<void()>, MKHttpClient::FailureHandler) {}

namespace {

// The members a dress reads, in the order the server writes them: a reply's members are then
// matched on the first compare (the search starts after the last match).
enum class Kind { Int, Text, Discount, Packages };
struct Field {
    std::string_view name;
    Kind kind;
    int DressData::*integer;
    std::string DressData::*text;
};

const Field kFields[] = {
    {"pid", Kind::Int, &DressData::pid, nullptr},           {"pname", Kind::Text, nullptr, &DressData::pname},
    {"diamond", Kind::Int, &DressData::diamond, nullptr},   {"coin", Kind::Int, &DressData::coin, nullptr},
    {"lolipop", Kind::Int, &DressData::lolipop, nullptr},   {"discount", Kind::Discount, nullptr, nullptr},
    {"charm", Kind::Int, &DressData::charm, nullptr},       {"fid", Kind::Int, &DressData::fid, nullptr},
    {"iconUrl", Kind::Text, nullptr, &DressData::iconUrl},  {"resUrl", Kind::Text, nullptr, &DressData::resUrl},
    {"md5", Kind::Text, nullptr, &DressData::md5},          {"pdesc", Kind::Text, nullptr, &DressData::pdesc},
    {"forever", Kind::Int, &DressData::forever, nullptr},   {"saleIcon", Kind::Text, nullptr, &DressData::saleIcon},
    {"saleType", Kind::Int, &DressData::saleType, nullptr}, {"vtime", Kind::Int, &DressData::vtime, nullptr},
    {"packages", Kind::Packages, nullptr, nullptr},
};
constexpr size_t kFieldCount = sizeof kFields / sizeof *kFields;
static_assert(kFieldCount <= 32, "one bit a field");

// The field named `name`, searched from `from` on and round; kFieldCount when none.
size_t fieldNamed(std::string_view name, size_t from) {
    for (size_t k = 0; k < kFieldCount; ++k) {
        const size_t i = (from + k) % kFieldCount;
        if (kFields[i].name == name) return i;
    }
    return kFieldCount;
}

void readPackages(const rapidjson::Value& members, std::vector<int>& packages) {
    for (const rapidjson::Value& member : members.GetArray()) {
        // Only members that name a dress: anything else would try on dress 0.
        if (!member.IsObject()) continue;
        auto propid = member.FindMember("propid");
        if (propid == member.MemberEnd()) continue;
        if (std::optional<int> id = engine::jsonInteger<int>(propid->value)) packages.push_back(*id);
    }
}

}  // namespace

DressData ZoneData::createDressData(const rapidjson::Value& value, const std::string& iconFolder) {
    DressData dress;
    fillDressData(value, iconFolder, dress);
    return dress;
}

void ZoneData::fillDressData(const rapidjson::Value& value, const std::string& iconFolder, DressData& dress) {
    dress.reset();
    if (value.IsObject()) {
        // One pass over the members (a catalogue reply holds thousands of dresses); the first of
        // two members with one name counts, as a lookup by name would find it.
        uint32_t seen = 0;
        size_t next = 0;
        for (const auto& member : value.GetObject()) {
            const size_t i = fieldNamed(std::string_view(member.name.GetString(), member.name.GetStringLength()), next);
            if (i == kFieldCount) continue;
            next = i + 1;
            const uint32_t bit = 1u << i;
            if (seen & bit) continue;
            seen |= bit;
            const Field& field = kFields[i];
            const rapidjson::Value& v = member.value;
            switch (field.kind) {
                case Kind::Int: dress.*field.integer = engine::jsonInteger<int>(v).value_or(0); break;
                case Kind::Text:
                    if (v.IsString()) (dress.*field.text).assign(v.GetString(), v.GetStringLength());
                    break;
                case Kind::Discount:
                    if (v.IsNumber()) dress.discount = v.GetDouble();
                    break;
                case Kind::Packages:
                    if (v.IsArray()) readPackages(v, dress.packages);
                    break;
            }
        }
    }
    dress.pname = MKHttpClient::urlDecode(std::move(dress.pname));
    fileIn(iconFolder, dress.iconUrl, dress.iconFile);
    fileIn(iconFolder, dress.saleIcon, dress.saleIconFile);
    dress.updatePrice();
    dress.pageIndex = -1;
}

void ZoneData::takeFolders(const rapidjson::Value& reply) {
    _downloadPrefix = MKSettings::current().downloadPrefix();
    _iconPath = replyjson::stringMember(reply, "iconPath");
    _resPath = replyjson::stringMember(reply, "resPath");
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

bool ZoneData::storeDressList(std::string text, bool placeIt, rapidjson::Document& document) {
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return false;
    }
    // The tree holds its own copy of every text: the reply goes before the records are made, and
    // the pages of a reply of megabytes with it (giving pages back costs a walk of the heap).
    const bool large = text.size() >= kLargeReplyBytes;
    std::string().swap(text);
    if (large) engine::returnFreedMemory();
    const rapidjson::Value* result = replyjson::arrayMember(document, "result");
    if (!result) return false;
    takeFolders(document);
    _announced.reserve(_dressMap.size() + result->Size());
    // One record filled per element; a known dress's old record comes back to be filled next.
    DressData dress;
    for (const rapidjson::Value& element : result->GetArray()) {
        if (!element.IsObject()) {
            engine::log("dress list: an element is not an object, skipped");
            continue;
        }
        fillDressData(element, _iconPath, dress);
        store(dress, placeIt);
    }
    return true;
}

bool ZoneData::loadDressListHttpStr(std::string text) {
    rapidjson::Document document;
    return storeDressList(std::move(text), true, document);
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
    DressData dress = createDressData(*info, _iconPath);
    store(dress, false);
    return true;
}

bool ZoneData::responseAllDressData(std::string text, std::function<void()> done) {
    rapidjson::Document document;
    if (!storeDressList(std::move(text), false, document)) return false;
    const std::string path = dressFilePath();
    const auto write = [&document](const engine::FileUtils::Sink& sink) { return compact(document, sink); };
    if (!engine::FileUtils::getInstance()->writeFileAtomically(write, path))
        engine::log("cannot write %s", path.c_str());
    if (done) done();
    return true;
}

std::string ZoneData::dressFilePath() { return engine::FileUtils::getInstance()->getWritablePath() + "DressData.json"; }

DressData ZoneData::getDressData(int pid) {
    auto it = _dressMap.find(pid);
    if (it != _dressMap.end()) return it->second;
    DressData empty;
    _dressMap[pid] = empty;
    return empty;
}

std::map<int, std::vector<int>> ZoneData::getOneTypePageData(int fid) const {
    auto pages = _pageMap.find(fid);
    return pages == _pageMap.end() ? std::map<int, std::vector<int>>() : pages->second;
}

std::vector<int> ZoneData::getPageData(int fid, int page) const {
    auto pages = _pageMap.find(fid);
    if (pages == _pageMap.end()) return std::vector<int>();
    auto ids = pages->second.find(page);
    return ids == pages->second.end() ? std::vector<int>() : ids->second;
}
