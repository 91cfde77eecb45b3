#include "src/resource/MKHttpBaseAction.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/base/CheckedNumber.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/net/MKHttpClient.h"
#include "src/resource/DataManager.h"

namespace {

using List = MKHttpBaseAction::List;
using Package = MKHttpBaseAction::Package;

std::string afterLastSlash(const std::string& text) {
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::optional<std::string> stringMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::nullopt;
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

std::string packageUrl(const std::string& reskey) { return MKSettings::current().downloadPrefix() + reskey; }

size_t jsonLimit() {
    long long limit = MKSettings::current().maxJsonBytes;
    return limit > 0 ? static_cast<size_t>(limit) : 0;
}

void logParseError(const engine::JsonReader::Error& error) {
    engine::log("jsonToData has error : %s", error.message.c_str());
}

// The packages of a list by "bacid"; elements without "bacid", "md5" or "reskey" are skipped
// and a later element wins over an earlier one with the same "bacid". Values are indices into
// `list.packages`.
std::map<int, size_t> packagesById(const List& list) {
    std::map<int, size_t> byId;
    for (size_t i = 0; i < list.packages.size(); ++i) {
        const Package& p = list.packages[i];
        if (p.bacid && p.md5 && p.reskey) byId[*p.bacid] = i;
    }
    return byId;
}

// Compact JSON of `value`; nullopt when the writer cannot write it whole (an infinite number).
std::optional<std::string> compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!value.Accept(writer) || !writer.IsComplete()) return std::nullopt;
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The file whole, when it exists and is no larger than `limit` (+1, so the reader reports a text
// over the limit as such).
bool readSmallFile(const std::string& path, std::string& text, size_t limit) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    text.clear();
    char block[8192];
    size_t n = 0;
    while (text.size() <= limit && (n = std::fread(block, 1, sizeof(block), file)) > 0) text.append(block, n);
    std::fclose(file);
    return true;
}

}  // namespace

engine::JsonReader::Error MKHttpBaseAction::parseList(const std::string& text, List& list, size_t maxBytes) {
    list.shape = List::Shape::NotObject;
    list.digest.reset();
    list.packages.clear();
    list.refusedIds = 0;
    engine::JsonReader::Limits limits;
    limits.maxBytes = maxBytes;
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(text, limits);
    if (!parsed) {
        list.document.SetNull();
        return parsed.error();
    }
    list.document = std::move(parsed).value();
    const engine::JsonReader::Error error;
    if (!list.document.IsObject()) return error;
    list.digest = stringMember(list.document, "basicactionMd5");
    auto data = list.document.FindMember("data");
    if (data == list.document.MemberEnd()) {
        list.shape = List::Shape::NoData;
        return error;
    }
    if (!data->value.IsArray()) {
        list.shape = List::Shape::DataNotArray;
        return error;
    }
    list.shape = List::Shape::Usable;
    const rapidjson::Value& elements = data->value;
    for (rapidjson::SizeType i = 0; i < elements.Size(); ++i) {
        const rapidjson::Value& element = elements[i];
        if (!element.IsObject()) continue;
        Package p;
        p.index = i;
        auto id = element.FindMember("bacid");
        if (id != element.MemberEnd() && id->value.IsNumber()) {
            p.bacid = engine::jsonInteger<int>(id->value, engine::Fraction::Refuse);
            if (!p.bacid) ++list.refusedIds;
        }
        p.md5 = stringMember(element, "md5");
        p.reskey = stringMember(element, "reskey");
        list.packages.push_back(std::move(p));
    }
    return error;
}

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

bool MKHttpBaseAction::isOnDisk(const std::string& reskey) {
    // An archive unpacks into the folder of its own name (formats: "<G>_<N>.zip" holds
    // "<G>_<N>/"); any other file is deleted once downloaded, so there is nothing to look for.
    std::string name = afterLastSlash(reskey);
    const std::string zip = ".zip";
    if (name.size() <= zip.size() || name.compare(name.size() - zip.size(), zip.size(), zip) != 0) return true;
    name.resize(name.size() - zip.size());
    std::error_code error;
    const std::filesystem::path folder = packageFolder() + name;
    return std::filesystem::is_directory(folder, error) && !std::filesystem::is_empty(folder, error) && !error;
}

MKHttpBaseAction::MKHttpBaseAction() = default;

MKHttpBaseAction::~MKHttpBaseAction() = default;

engine::Node* MKHttpBaseAction::newHost() {
    _hosts.push_back(Host{engine::RefPtr<engine::Node>(engine::Node::create()), true});
    return _hosts.back().node.get();
}

void MKHttpBaseAction::answered(engine::Node* host) {
    for (Host& h : _hosts) {
        if (h.node == host) h.awaitingAnswer = false;
    }
    releaseIdleHosts();
}

bool MKHttpBaseAction::hostsJobs(const engine::Node* host) const {
    for (const auto& entry : _running) {
        if (entry.second.host == host) return true;
    }
    return false;
}

void MKHttpBaseAction::releaseIdleHosts() {
    _hosts.erase(std::remove_if(_hosts.begin(), _hosts.end(),
                                [this](const Host& h) { return !h.awaitingAnswer && !hostsJobs(h.node.get()); }),
                 _hosts.end());
    if (_ownHost && !hostsJobs(_ownHost.get())) _ownHost.reset();
}

void MKHttpBaseAction::requestList(AnswerHandler handle) {
    engine::Node* host = newHost();
    // The host is held until answered() runs, so it is alive in both handlers.
    IDSSingleton<MKHttpClient>::GetInstance()->getRequest(
        [this, host, handle](std::string& body) {
            (this->*handle)(body, host);
            answered(host);
        },
        requestUrl(), false, true,
        [this, host](int) {
            notify(0);
            answered(host);
        });
}

void MKHttpBaseAction::HttpForBaseAction() { requestList(&MKHttpBaseAction::checkJsonData); }

void MKHttpBaseAction::HttpForNoResource() { requestList(&MKHttpBaseAction::downLoadResFromUrl); }

bool MKHttpBaseAction::parseAnswer(const std::string& json, List& answer) {
    engine::JsonReader::Error error = parseList(json, answer, jsonLimit());
    if (error) {
        notify(0);
        logParseError(error);
        return false;
    }
    return true;
}

bool MKHttpBaseAction::readSavedList(List& saved) {
    std::string text;
    if (!readSmallFile(savedListPath(), text, jsonLimit())) return false;
    engine::JsonReader::Error error = parseList(text, saved, jsonLimit());
    // A saved list that cannot be used must not stop every later start: the answer is then
    // taken as on a first run, and its packages are all fetched.
    if (error) {
        logParseError(error);
        return false;
    }
    if (saved.shape != List::Shape::Usable) {
        engine::log("saved base action list has no data array; every package is fetched");
        return false;
    }
    return true;
}

void MKHttpBaseAction::checkJsonData(std::string json, engine::Node* host) {
    List saved;
    if (!readSavedList(saved)) {
        fetchAll(json, nullptr, host);
        return;
    }
    List answer;
    if (!parseAnswer(json, answer)) return;
    if (answer.shape == List::Shape::NotObject || answer.shape == List::Shape::NoData) {
        notify(0);
        return;
    }
    // Only a complete saved list carries its digest, so an equal digest means every package
    // of the list was whole on disk when it was saved; what has gone from the disk since
    // (storage cleaned, a partial restore) is fetched again as if its digest had changed.
    const bool unchanged = saved.digest && *saved.digest == answer.digest.value_or("");
    if (answer.shape != List::Shape::Usable) {
        if (!unchanged) notify(0);
        return;
    }
    std::map<int, size_t> fresh = packagesById(answer);
    std::map<int, size_t> known = packagesById(saved);
    std::vector<size_t> fetch;
    for (const auto& [id, index] : fresh) {
        auto old = known.find(id);
        const bool changed = old == known.end() || saved.packages[old->second].md5 != answer.packages[index].md5;
        if (changed && !unchanged) {
            fetch.push_back(index);
        } else if (!changed && !isOnDisk(*answer.packages[index].reskey)) {
            engine::log("base action package %s is missing on disk; fetched again",
                        answer.packages[index].reskey->c_str());
            fetch.push_back(index);
        }
    }
    if (unchanged && fetch.empty()) return;
    accept(std::move(answer), &saved, fetch, host);
}

void MKHttpBaseAction::downLoadResFromUrl(std::string json, engine::Node* host) {
    List saved;
    bool haveSaved = readSavedList(saved);
    fetchAll(json, haveSaved ? &saved : nullptr, host);
}

void MKHttpBaseAction::fetchAll(const std::string& json, const List* saved, engine::Node* host) {
    List answer;
    if (!parseAnswer(json, answer)) return;
    if (answer.shape != List::Shape::Usable) {
        notify(0);
        return;
    }
    std::vector<size_t> fetch;
    for (size_t i = 0; i < answer.packages.size(); ++i)
        if (answer.packages[i].reskey) fetch.push_back(i);
    accept(std::move(answer), saved, fetch, host);
}

bool MKHttpBaseAction::accept(List answer, const List* saved, const std::vector<size_t>& fetch, engine::Node* host) {
    // The answer must survive being written out: a number that overflowed to infinity would
    // end the saved text early and leave a list that no later start can read.
    if (!compact(answer.document)) {
        notify(0);
        engine::log("base action list can not be written out in full; not saved");
        return false;
    }
    if (answer.refusedIds)
        engine::log("base action list: %zu bacid values out of range, taken as absent", answer.refusedIds);
    std::map<int, size_t> previous;
    if (saved) previous = packagesById(*saved);
    std::vector<Withheld> withheld;
    for (size_t i : fetch) {
        const Package& p = answer.packages[i];
        Withheld w;
        w.index = p.index;
        w.url = packageUrl(*p.reskey);
        w.md5 = p.md5.value_or("");
        if (p.bacid) {
            auto old = previous.find(*p.bacid);
            if (old != previous.end()) w.previousMd5 = saved->packages[old->second].md5;
        }
        withheld.push_back(std::move(w));
    }
    _accepted.Swap(answer.document);
    _hasAccepted = true;
    _withheld = std::move(withheld);
    writeAccepted();
    // Jobs report through the engine thread only, so the list does not change while they start.
    for (const Withheld& w : _withheld) startPackage(w.url, w.md5, host);
    return true;
}

std::optional<std::string> MKHttpBaseAction::renderAccepted() const {
    if (!_hasAccepted) return std::nullopt;
    rapidjson::Document copy;
    copy.CopyFrom(_accepted, copy.GetAllocator());
    if (!_withheld.empty()) copy.RemoveMember("basicactionMd5");
    rapidjson::Value& data = copy["data"];
    for (const Withheld& w : _withheld) {
        rapidjson::Value& element = data[static_cast<rapidjson::SizeType>(w.index)];
        element.RemoveMember("md5");
        if (w.previousIntact && w.previousMd5)
            element.AddMember("md5", rapidjson::Value(w.previousMd5->c_str(), copy.GetAllocator()),
                              copy.GetAllocator());
    }
    return compact(copy);
}

void MKHttpBaseAction::writeAccepted() {
    std::optional<std::string> text = renderAccepted();
    // A file that cannot be written is skipped: the packages are fetched again next time.
    if (text) engine::FileUtils::getInstance()->writeFileAtomically(*text, savedListPath());
}

void MKHttpBaseAction::saveJsonData(std::string json) {
    engine::JsonReader::Limits limits;
    limits.maxBytes = jsonLimit();
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(json, limits);
    std::optional<std::string> text;
    if (!parsed || !(text = compact(parsed.value()))) {
        notify(0);
        return;
    }
    engine::FileUtils::getInstance()->writeFileAtomically(*text, savedListPath());
}

void MKHttpBaseAction::downLoadRes(std::string url, engine::Node* host) {
    std::string md5;
    for (const Withheld& w : _withheld) {
        if (w.url == url) {
            md5 = w.md5;
            break;
        }
    }
    startPackage(url, md5, host);
}

void MKHttpBaseAction::startPackage(const std::string& url, const std::string& md5, engine::Node* host) {
    std::string fileName = afterLastSlash(url);
    // One job per archive: two jobs unpacking into the same folder at once could leave torn
    // files behind a package that counts as whole. The running one's end starts the next.
    if (_running.count(fileName)) return;
    if (!host) {
        if (!_ownHost) _ownHost.reset(engine::Node::create());
        host = _ownHost.get();
    }
    Running job{url, md5, host};
    _running[fileName] = job;
    std::string folder = packageFolder();
    // The job is the host's child, so the host is alive whenever one of these runs.
    DataManager* download = DataManager::create(
        url, folder, [this, fileName, job](int code) { packageEnded(fileName, job, false, code); }, nullptr,
        [this, host, fileName, job] {
            // Removed first: the end may start the next job for this archive under the same name.
            host->removeChildByName(fileName, true);
            packageEnded(fileName, job, true, 0);
        });
    download->update();
    host->addChild(download, 1, fileName);
}

void MKHttpBaseAction::packageEnded(const std::string& fileName, const Running& job, bool succeeded, int error) {
    _running.erase(fileName);
    if (!succeeded && error != DataManager::UncompressFailed) {
        // Nothing was unpacked: the previous version's files are as they were.
        bool restored = false;
        for (Withheld& w : _withheld) {
            if (w.url == job.url && w.md5 == job.md5 && w.previousMd5 && !w.previousIntact) {
                w.previousIntact = true;
                restored = true;
            }
        }
        if (restored) writeAccepted();
    }
    if (succeeded) {
        DataManager::deleteRes(packageFolder() + "/" + fileName);
        size_t before = _withheld.size();
        _withheld.erase(std::remove_if(_withheld.begin(), _withheld.end(),
                                       [&](const Withheld& w) { return w.url == job.url && w.md5 == job.md5; }),
                        _withheld.end());
        // Saved before anyone hears of it: a package announced as arrived is on record.
        if (_withheld.size() != before) writeAccepted();
    }
    notify(succeeded ? 1 : 0);
    // A later answer may want this archive from another URL or in another version: its job
    // waited for this one to end.
    for (const Withheld& w : _withheld) {
        if (afterLastSlash(w.url) == fileName && (w.url != job.url || w.md5 != job.md5)) {
            startPackage(w.url, w.md5, getHostNode());
            break;
        }
    }
    releaseIdleHosts();
}
