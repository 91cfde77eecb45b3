#include "src/data/ZoneData.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>
#include <utility>

#include "engine/base/CheckedNumber.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "src/common/MKSettings.h"
#include "src/common/WriteFileAtomically.h"
#include "src/data/ReplyJson.h"
#include "src/net/MKHttpClient.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataBase.h"

namespace {

// `folder` + the text after the last "/" of `url`; "" for an empty url.
std::string fileIn(const std::string& folder, const std::string& url) {
    if (url.empty()) return std::string();
    size_t slash = url.rfind('/');
    return folder + (slash == std::string::npos ? url : url.substr(slash + 1));
}

std::string compact(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

void ZoneData::updateDressPagsData(int uid, int page, int fid, std::function<void()> done) {
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestDressList(
        [this, done = std::move(done)](std::string& body) {
            loadDressListHttpStr(body);
            if (done) done();
        },
        uid, page, fid, PAGE_SIZE);
}

void ZoneData::updateAllDressData(std::function<void()> done) {
    IDSSingleton<MKHttpProtocl>::GetInstance()->requestAllDressData(
        [this, done = std::move(done)](std::string& body) { responseAllDressData(body, done); });
}

void ZoneData::updateDressListData(int uid, std::vector<int> pids, std::function<void()> done) {
    m_pendingShowInfo = static_cast<int>(pids.size());
    for (int pid : pids) {
        IDSSingleton<MKHttpProtocl>::GetInstance()->requestShowInfo(
            [this, done](std::string& body) {
                loasdShowInfoHttpStr(body);
                --m_pendingShowInfo;
                if (m_pendingShowInfo == 0 && done) done();
            },
            uid, pid);
    }
}

void ZoneData::updateAllZoneData(std::function<void()>) {}

DressData ZoneData::createDressData(const rapidjson::Value& value, const std::string& iconFolder) {
    using namespace replyjson;
    DressData dress;
    dress.pid = intMember(value, "pid");
    dress.pname = MKHttpClient::urlDecode(stringMember(value, "pname"));
    dress.diamond = intMember(value, "diamond");
    dress.coin = intMember(value, "coin");
    dress.lolipop = intMember(value, "lolipop");
    dress.discount = numberMember(value, "discount");
    dress.charm = intMember(value, "charm");
    dress.fid = intMember(value, "fid");
    dress.iconUrl = stringMember(value, "iconUrl");
    dress.resUrl = stringMember(value, "resUrl");
    dress.md5 = stringMember(value, "md5");
    dress.pdesc = stringMember(value, "pdesc");
    dress.forever = intMember(value, "forever");
    dress.saleIcon = stringMember(value, "saleIcon");
    dress.saleType = intMember(value, "saleType");
    dress.vtime = intMember(value, "vtime");
    if (const rapidjson::Value* members = arrayMember(value, "packages")) {
        for (const rapidjson::Value& member : members->GetArray()) {
            // Only members that name a dress: anything else would try on dress 0.
            if (!member.IsObject()) continue;
            auto propid = member.FindMember("propid");
            if (propid == member.MemberEnd()) continue;
            if (std::optional<int> id = engine::jsonInteger<int>(propid->value)) dress.packages.push_back(*id);
        }
    }
    dress.iconFile = fileIn(iconFolder, dress.iconUrl);
    dress.saleIconFile = fileIn(iconFolder, dress.saleIcon);
    dress.updatePrice();
    dress.pageIndex = -1;
    return dress;
}

void ZoneData::takeFolders(const rapidjson::Value& reply) {
    m_downloadPrefix = MKSettings::current().downloadPrefix();
    m_iconPath = replyjson::stringMember(reply, "iconPath");
    m_resPath = replyjson::stringMember(reply, "resPath");
}

void ZoneData::place(DressData& dress) {
    auto stored = m_dressMap.find(dress.pid);
    if (stored != m_dressMap.end() && stored->second.pageIndex >= 0) {
        dress.pageIndex = stored->second.pageIndex;
        return;
    }
    std::map<int, std::vector<int>>& pages = m_pageMap[dress.fid];
    int page = pages.empty() ? 0 : static_cast<int>(pages.size()) - 1;
    if (pages[page].size() >= static_cast<size_t>(PAGE_SIZE)) ++page;
    pages[page].push_back(dress.pid);
    dress.pageIndex = page;
}

void ZoneData::store(DressData dress) {
    DataBase::GetInstance()->insertData(std::to_string(dress.pid), dress.md5, m_downloadPrefix + dress.resUrl);
    int pid = dress.pid;
    m_dressMap[pid] = std::move(dress);
}

bool ZoneData::loadDressListHttpStr(std::string text) {
    rapidjson::Document document;
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return false;
    }
    const rapidjson::Value* result = replyjson::arrayMember(document, "result");
    if (!result) return false;
    takeFolders(document);
    for (const rapidjson::Value& element : result->GetArray()) {
        if (!element.IsObject()) {
            engine::log("dress list: an element is not an object, skipped");
            continue;
        }
        DressData dress = createDressData(element, m_iconPath);
        place(dress);
        store(std::move(dress));
    }
    return true;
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
    DressData dress = createDressData(*info, m_iconPath);
    auto stored = m_dressMap.find(dress.pid);
    if (stored != m_dressMap.end()) dress.pageIndex = stored->second.pageIndex;
    store(std::move(dress));
    return true;
}

void ZoneData::responseAllDressData(std::string text, std::function<void()> done) {
    rapidjson::Document document;
    if (auto error = replyjson::parse(text, document)) {
        engine::log("jsonToData has error : %s", error.message.c_str());
        return;
    }
    const rapidjson::Value* result = replyjson::arrayMember(document, "result");
    if (!result) return;
    takeFolders(document);
    for (const rapidjson::Value& element : result->GetArray()) {
        if (!element.IsObject()) {
            engine::log("dress list: an element is not an object, skipped");
            continue;
        }
        DressData dress = createDressData(element, m_iconPath);
        auto stored = m_dressMap.find(dress.pid);
        if (stored != m_dressMap.end()) dress.pageIndex = stored->second.pageIndex;
        store(std::move(dress));
    }
    const std::string path = dressFilePath();
    if (!writeFileAtomically(compact(document), path)) {
        engine::log("cannot write %s", path.c_str());
        return;
    }
    if (done) done();
}

std::string ZoneData::dressFilePath() { return engine::FileUtils::getInstance()->getWritablePath() + "DressData.json"; }

DressData ZoneData::getDressData(int pid) {
    auto it = m_dressMap.find(pid);
    if (it != m_dressMap.end()) return it->second;
    DressData empty;
    m_dressMap[pid] = empty;
    return empty;
}

std::map<int, std::vector<int>> ZoneData::getOneTypePageData(int fid) const {
    auto pages = m_pageMap.find(fid);
    return pages == m_pageMap.end() ? std::map<int, std::vector<int>>() : pages->second;
}

std::vector<int> ZoneData::getPageData(int fid, int page) const {
    auto pages = m_pageMap.find(fid);
    if (pages == m_pageMap.end()) return std::vector<int>();
    auto ids = pages->second.find(page);
    return ids == pages->second.end() ? std::vector<int>() : ids->second;
}
