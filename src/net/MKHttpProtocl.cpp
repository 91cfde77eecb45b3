/*
 * Turns the game's requests into API URLs and hands them to MKHttpClient. The constructor prepares
 * the base address, the query shared by all requests and a table from request names to paths;
 * makeUrl() joins these with a request's own parameters. The request methods pass through send(),
 * which queues a GET with a base64 reply, except the PNG upload, which blocks its caller.
 * jsonParse() turns reply text into a document under a size limit.
 */
#include "src/net/MKHttpProtocl.h"

#include <utility>

#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "src/common/MKSettings.h"

MKHttpProtocl::MKHttpProtocl() {
    // The settings are copied into the members once, so a later change of address or credentials
    // does not reach an object that already exists.
    const MKSettings& settings = MKSettings::current();
    _baseUrl = settings.apiBaseUrl;
    // Credentials go in as they are: the server expects them unescaped.
    _commonQuery = std::string("?") + "appversion=120" + "&os=ios" + "&openid=" + settings.openid +
                   "&cert=" + settings.cert + "&opentype=2" + "&driverid=" + settings.driverid + "&cid=appstore";
    // DownLoadPng shares its path with SmallImage, and UpLoadPng with AddSmallImage, so a changed
    // path must be edited in both entries.
    _pathTable = {
        {"Typelist", "/mkShow/getTypelist.html"},
        {"DressList", "/mkShow/getlist.html"},
        {"BuyShow", "/mkShow/buyShow.html"},
        {"SaveShow", "/mkShow/saveShow.html"},
        {"UserShows", "/mkShow/getUserShows.html"},
        {"SmallImage", "/mkShow/getSmallImage.html"},
        {"AddSmallImage", "/mkShow/addSmallImage.html"},
        {"UserInfo", "/sync/userinfo.html"},
        {"ShowInfo", "/mkShow/getShowInfo.html"},
        {"DownLoadPng", "/mkShow/getSmallImage.html"},
        {"UpLoadPng", "/mkShow/addSmallImage.html"},
    };
}

// Uses find() because operator[] would insert missing names and cannot be called in a const
// method. An unknown name gives an empty path, and makeUrl() then joins the base directly to the
// query.
std::string MKHttpProtocl::getPath(const std::string& name) const {
    auto it = _pathTable.find(name);
    return it == _pathTable.end() ? std::string() : it->second;
}

// The common query already holds the "?", so params must be empty or start with "&". For Typelist
// and uid 7 the result is the base, "/mkShow/getTypelist.html", the common query and "&uid=7".
std::string MKHttpProtocl::makeUrl(const std::string& name, const std::string& params) const {
    return _baseUrl + getPath(name) + _commonQuery + params;
}

void MKHttpProtocl::send(Callback callback, const std::string& name, const std::string& params,
                         MKHttpClient::FailureHandler onFailure) {
    // The two flags choose the shared queue over a separate thread, and base64 decoding of the
    // reply before the callback sees it.
    IDSSingleton<MKHttpClient>::GetInstance()->getRequest(std::move(callback), makeUrl(name, params), false, true,
                                                          std::move(onFailure));
}

void MKHttpProtocl::requestTypelist(Callback callback, int uid, MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "Typelist", "&uid=" + std::to_string(uid), std::move(onFailure));
}

void MKHttpProtocl::requestDressList(Callback callback, int, int, int, int, MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "DressList", "", std::move(onFailure));
}

void MKHttpProtocl::requestAllDressData(Callback callback, MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "DressList", "", std::move(onFailure));
}

void MKHttpProtocl::requestShowInfo(Callback callback, int uid, int pid, MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "ShowInfo", "&uid=" + std::to_string(uid) + "&pid=" + std::to_string(pid),
         std::move(onFailure));
}

void MKHttpProtocl::requestUserShows(Callback callback, int uid, MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "UserShows", "&uid=" + std::to_string(uid), std::move(onFailure));
}

// The same id goes out under both keys, userid and uid.
void MKHttpProtocl::requestUserInfo(Callback callback, int userid, MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "UserInfo", "&userid=" + std::to_string(userid) + "&uid=" + std::to_string(userid),
         std::move(onFailure));
}

// For uid 7 and ids 3 and 5 the parameters are "&uid=7&showStr=3|5".
void MKHttpProtocl::requestBuyShow(Callback callback, int uid, std::vector<int> ids,
                                   MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "BuyShow", "&uid=" + std::to_string(uid) + getStringInVector(ids), std::move(onFailure));
}

void MKHttpProtocl::requestSaveShow(Callback callback, int uid, std::vector<int> ids,
                                    MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "SaveShow", "&uid=" + std::to_string(uid) + getStringInVector(ids), std::move(onFailure));
}

// The ids keep the caller's order in the URL; they are neither sorted nor stripped of duplicates.
void MKHttpProtocl::requestDownLoad(Callback callback, int uid, int sex, std::vector<int> ids,
                                    MKHttpClient::FailureHandler onFailure) {
    send(std::move(callback), "DownLoadPng",
         "&uid=" + std::to_string(uid) + "&sex=" + std::to_string(sex) + getStringInVector(ids), std::move(onFailure));
}

// Does not go through send(): the calling thread waits for the upload, and a failure is reported
// before this method returns.
void MKHttpProtocl::requestUploadPng(Callback, int uid, int sex, std::string filePath, std::vector<int> ids,
                                     MKHttpClient::FailureHandler onFailure) {
    // The ids travel in the URL, while the form body carries just the image.
    std::string url =
        makeUrl("UpLoadPng", "&uid=" + std::to_string(uid) + "&sex=" + std::to_string(sex) + getStringInVector(ids));
    const int status = IDSSingleton<MKHttpClient>::GetInstance()->upLoadPngCurl(url, filePath);
    // Status 0 means that no answer arrived, and 400 or more is an HTTP error. Anything from 1 to
    // 399 counts as accepted, redirects included.
    if ((status <= 0 || status >= 400) && onFailure) onFailure(status);
}

// Ids 3 and 5 first build "&showStr=3|5|", which is then trimmed to "&showStr=3|5"; an empty list
// ends as "&showStr". The text starts non-empty, so removing one character is valid in both cases.
std::string MKHttpProtocl::getStringInVector(const std::vector<int>& ids) {
    std::string text = "&showStr=";
    for (int id : ids) text += std::to_string(id) + "|";
    // Drops the separator after the last id, or the "=" when there is none.
    text.pop_back();
    return text;
}

// Returns false and logs the parser's message when the text is malformed or breaks a limit.
bool MKHttpProtocl::jsonParse(std::string text, rapidjson::Document& document) {
    engine::JsonReader::Limits limits;
    // The byte limit is read from the settings on each call, unlike the values the constructor
    // copies.
    limits.maxBytes = static_cast<size_t>(MKSettings::current().maxJsonBytes);
    // Parsed aside, so that a failure leaves the caller's document as it was.
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(text, limits);
    if (!parsed) {
        engine::log("GetParseError %s\n", parsed.error().message.c_str());
        return false;
    }
    // Swapping avoids copying the parsed tree. The caller's former content ends up in the local
    // result and is destroyed on return, so references into it must not be used after a successful
    // parse.
    document.Swap(parsed.value());
    return true;
}
