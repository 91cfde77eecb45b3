#include "src/resource/MKHttpBaseAction.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/net/MKHttpClient.h"
#include "src/resource/DataManager.h"

namespace {

struct Package {
    std::string md5;
    std::string url;
};

std::string afterLastSlash(const std::string& text) {
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string stringMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

std::string packageUrl(const std::string& reskey) { return MKSettings::current().downloadPrefix() + reskey; }

bool parse(rapidjson::Document& document, const std::string& json) {
    document.Parse(json.c_str(), json.size());
    return !document.HasParseError();
}

void logParseError(const rapidjson::Document& document) {
    engine::log("jsonToData has error : %s", rapidjson::GetParseError_En(document.GetParseError()));
}

// A list with an array "data": the shape both the answer and the saved list must have.
bool hasDataArray(const rapidjson::Document& document) {
    if (!document.IsObject()) return false;
    auto data = document.FindMember("data");
    return data != document.MemberEnd() && data->value.IsArray();
}

// The packages of a list by "bacid"; elements without "bacid", "md5" or "reskey" are skipped
// and a later element wins over an earlier one with the same "bacid".
std::map<int, Package> packagesById(const rapidjson::Value& data) {
    std::map<int, Package> packages;
    for (const auto& element : data.GetArray()) {
        if (!element.IsObject()) continue;
        auto id = element.FindMember("bacid");
        auto md5 = element.FindMember("md5");
        auto reskey = element.FindMember("reskey");
        if (id == element.MemberEnd() || !id->value.IsInt() || md5 == element.MemberEnd() || !md5->value.IsString() ||
            reskey == element.MemberEnd() || !reskey->value.IsString())
            continue;
        packages[id->value.GetInt()] = Package{md5->value.GetString(), packageUrl(reskey->value.GetString())};
    }
    return packages;
}

bool readWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

std::string compact(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Replaces the file in one step: a crash leaves either the old list or the new one.
void writeAtomically(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

}  // namespace

void MKHttpBaseAction::setNotifier(std::function<void(int)> notifier) { _notifier = std::move(notifier); }

void MKHttpBaseAction::notify(int result) {
    if (_notifier) _notifier(result);
}

std::string MKHttpBaseAction::requestUrl() const {
    const MKSettings& settings = MKSettings::current();
    return settings.apiBaseUrl + "/setting/basicaction.html" + "?appversion=120" + "&os=ios" +
           "&openid=" + settings.openid + "&cert=" + settings.cert + "&opentype=2" + "&driverid=" + settings.driverid +
           "&cid=appstore";
}

std::string MKHttpBaseAction::savedListPath() {
    return engine::FileUtils::getInstance()->getWritablePath() + "/database/BaseActionData.json";
}

std::string MKHttpBaseAction::packageFolder() {
    return engine::FileUtils::getInstance()->getWritablePath() + "/" + "AnimatonData/exportjson/";
}

engine::Node* MKHttpBaseAction::newHost() {
    engine::Node* host = engine::Node::create();
    host->retain();
    _hosts.push_back(host);
    return host;
}

void MKHttpBaseAction::HttpForBaseAction() {
    engine::Node* host = newHost();
    IDSSingleton<MKHttpClient>::GetInstance()->getRequest(
        [this, host](std::string& body) { checkJsonData(body, host); }, requestUrl(), false, true);
}

void MKHttpBaseAction::HttpForNoResource() {
    engine::Node* host = newHost();
    IDSSingleton<MKHttpClient>::GetInstance()->getRequest(
        [this, host](std::string& body) { downLoadResFromUrl(body, host); }, requestUrl(), false, true);
}

void MKHttpBaseAction::checkJsonData(std::string json, engine::Node* host) {
    std::string savedPath = savedListPath();
    std::string savedText;
    if (!readWholeFile(savedPath, savedText)) {
        downLoadResFromUrl(std::move(json), host);
        return;
    }
    rapidjson::Document answer;
    rapidjson::Document saved;
    bool answerParsed = parse(answer, json);
    bool savedParsed = parse(saved, savedText);
    if (!answerParsed || !savedParsed) {
        notify(0);
        // The complaint of the text that failed: a broken saved list names its own fault
        // instead of the answer's "No error.".
        logParseError(answerParsed ? saved : answer);
        return;
    }
    if (!answer.IsObject() || !saved.IsObject() || !answer.HasMember("data") || !saved.HasMember("data")) {
        notify(0);
        return;
    }
    if (stringMember(answer, "basicactionMd5") == stringMember(saved, "basicactionMd5")) return;
    if (!answer["data"].IsArray() || !saved["data"].IsArray()) {
        notify(0);
        return;
    }
    std::map<int, Package> fresh = packagesById(answer["data"]);
    std::map<int, Package> known = packagesById(saved["data"]);
    for (const auto& [id, package] : fresh) {
        auto old = known.find(id);
        if (old == known.end() || old->second.md5 != package.md5) downLoadRes(package.url, host);
    }
    saveJsonData(std::move(json));
}

void MKHttpBaseAction::downLoadResFromUrl(std::string json, engine::Node* host) {
    rapidjson::Document answer;
    if (!parse(answer, json)) {
        notify(0);
        logParseError(answer);
        return;
    }
    if (!hasDataArray(answer)) {
        notify(0);
        return;
    }
    for (const auto& element : answer["data"].GetArray()) {
        if (!element.IsObject()) continue;
        auto reskey = element.FindMember("reskey");
        if (reskey == element.MemberEnd() || !reskey->value.IsString()) continue;
        downLoadRes(packageUrl(reskey->value.GetString()), host);
    }
    saveJsonData(std::move(json));
}

void MKHttpBaseAction::downLoadRes(std::string url, engine::Node* host) {
    if (!host) {
        if (!_ownHost) {
            _ownHost = engine::Node::create();
            _ownHost->retain();
        }
        host = _ownHost;
    }
    std::string folder = packageFolder();
    std::string fileName = afterLastSlash(url);
    std::string archive = folder + "/" + fileName;
    // The job is the host's child, so the host is alive whenever one of these runs.
    DataManager* job = DataManager::create(
        url, folder,
        [this, url](int) {
            notify(0);
            forgetFailedPackage(url);
        },
        nullptr,
        [this, host, archive, fileName] {
            notify(1);
            DataManager::deleteRes(archive);
            host->removeChildByName(fileName, true);
        });
    job->update();
    host->addChild(job, 1, fileName);
}

void MKHttpBaseAction::saveJsonData(std::string json) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) {
        notify(0);
        return;
    }
    writeAtomically(savedListPath(), compact(document));
}

void MKHttpBaseAction::forgetFailedPackage(const std::string& url) {
    std::string text;
    if (!readWholeFile(savedListPath(), text)) return;
    rapidjson::Document saved;
    saved.Parse(text.c_str(), text.size());
    if (saved.HasParseError() || !hasDataArray(saved)) return;
    bool changed = false;
    for (auto& element : saved["data"].GetArray()) {
        if (!element.IsObject() || packageUrl(stringMember(element, "reskey")) != url) continue;
        auto md5 = element.FindMember("md5");
        if (md5 != element.MemberEnd()) md5->value.SetString("", saved.GetAllocator());
        changed = true;
    }
    if (!changed) return;
    auto digest = saved.FindMember("basicactionMd5");
    if (digest != saved.MemberEnd()) digest->value.SetString("", saved.GetAllocator());
    writeAtomically(savedListPath(), compact(saved));
}
