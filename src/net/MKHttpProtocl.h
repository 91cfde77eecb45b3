#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "src/common/IDSSingleton.h"
#include "src/net/MKHttpClient.h"

// The catalogue of API requests: base URL + path of the named entry + the common query + the
// request's own parameters, all sent queued with the reply decoded. Base URL and credentials
// come from MKSettings::current() when the singleton is first used and stay fixed after.
class MKHttpProtocl : public IDSSingleton<MKHttpProtocl> {
public:
    using Callback = MKHttpClient::Callback;
    // Every request takes an optional failure handler last: called once, on the engine thread,
    // with the response code of a failed request (MKHttpClient::getRequest); the callback is
    // then never called.

    MKHttpProtocl();

    void requestTypelist(Callback callback, int uid, MKHttpClient::FailureHandler onFailure = nullptr);
    // The four arguments do not reach the wire: the server answers with the whole list.
    void requestDressList(Callback callback, int uid, int page, int fid, int pagesize,
                          MKHttpClient::FailureHandler onFailure = nullptr);
    void requestAllDressData(Callback callback, MKHttpClient::FailureHandler onFailure = nullptr);
    void requestShowInfo(Callback callback, int uid, int pid, MKHttpClient::FailureHandler onFailure = nullptr);
    void requestUserShows(Callback callback, int uid, MKHttpClient::FailureHandler onFailure = nullptr);
    void requestUserInfo(Callback callback, int userid, MKHttpClient::FailureHandler onFailure = nullptr);
    void requestBuyShow(Callback callback, int uid, std::vector<int> ids,
                        MKHttpClient::FailureHandler onFailure = nullptr);
    void requestSaveShow(Callback callback, int uid, std::vector<int> ids,
                         MKHttpClient::FailureHandler onFailure = nullptr);
    void requestDownLoad(Callback callback, int uid, int sex, std::vector<int> ids,
                         MKHttpClient::FailureHandler onFailure = nullptr);
    // Blocking multipart upload of the file; `callback` is never called, the reply is dropped.
    // `onFailure` hears, before this returns, the status of an upload the server refused (400
    // or above) or 0 when no answer came.
    void requestUploadPng(Callback callback, int uid, int sex, std::string filePath, std::vector<int> ids,
                          MKHttpClient::FailureHandler onFailure = nullptr);

    // "&showStr=" and the ids joined by "|" (for none: "&showStr").
    std::string getStringInVector(const std::vector<int>& ids);
    // Parses through the guarded reader (size cap MKSettings::maxJsonBytes, nesting limit).
    // False, logging "GetParseError <message>\n" and leaving `document` as it was, when `text`
    // is not JSON or exceeds a limit.
    bool jsonParse(std::string text, rapidjson::Document& document);

    const std::string& getBaseUrl() const { return _baseUrl; }
    const std::string& getCommonQuery() const { return _commonQuery; }
    // The path of a table entry ("" for an unknown name).
    std::string getPath(const std::string& name) const;

private:
    std::string makeUrl(const std::string& name, const std::string& params) const;
    void send(Callback callback, const std::string& name, const std::string& params,
              MKHttpClient::FailureHandler onFailure);

    std::string _baseUrl;
    std::string _commonQuery;
    std::map<std::string, std::string> _pathTable;
};
