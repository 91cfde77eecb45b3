#include "src/net/MKHttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/FreedMemory.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/network/CurlHandles.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "src/common/MKSettings.h"
#include "src/net/MKBase64.h"

namespace {

// A long, because curl_easy_setopt is variadic and reads this option as a long.
constexpr long kUploadTimeoutSeconds = 10;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Logs the server's "msg" member when it sits clear of the body's last 7 characters.
void logServerMessage(std::string_view body) {
    size_t first = body.find("msg");
    if (first == std::string_view::npos || body.size() < 7 || first >= body.size() - 7) return;
    std::string message = MKHttpClient::urlDecode(std::string(body.substr(body.rfind("msg"))));
    engine::log("http response msg %s", MKSettings::current().redact(message).c_str());
}

constexpr size_t kSpareWorthGivingBack = 1u << 20;

// The reply's bytes as the callback's text, taken from the response and decoded where they lie,
// so a reply of megabytes is never held twice.
std::string takeBody(engine::HttpResponse* response, bool decodeBody) {
    std::string body;
    body.swap(*response->getResponseData());
    logServerMessage(body);
    if (!decodeBody) return body;
    IDSSingleton<MKBase64>::GetInstance()->decodeInPlace(body);
    // A quarter of the text's pages were left behind by the decode; megabytes are worth a call.
    if (body.capacity() - body.size() >= kSpareWorthGivingBack) engine::returnSpareCapacity(body);
    return body;
}

void onResponse(const MKHttpClient::Callback& callback, const MKHttpClient::FailureHandler& onFailure, bool decodeBody,
                engine::HttpResponse* response) {
    if (!response->isSucceed()) {
        const std::string* data = response->getResponseData();
        int code = static_cast<int>(response->getResponseCode());
        engine::log("error MKHttpClient::getRequestCode %d", code);
        engine::log("%s", MKSettings::current().redact(*data).c_str());
        if (onFailure) onFailure(code);
        return;
    }
    std::string body = takeBody(response, decodeBody);
    if (callback) callback(body);
}

}  // namespace

void MKHttpClient::getRequest(Callback callback, std::string url, bool immediate, bool decodeBody,
                              FailureHandler onFailure) {
    // The client takes its own reference; this one goes at the end.
    const auto request = engine::RefPtr<engine::HttpRequest>::adopt(new engine::HttpRequest());
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::GET);
    // The URL carries the account's credentials: they never reach the log.
    engine::log("getRequest url: %s", MKSettings::current().redact(url).c_str());
    ++inFlight;
    request->setResponseCallback([url, callback = std::move(callback), onFailure = std::move(onFailure), decodeBody](
                                     engine::HttpClient*, engine::HttpResponse* response) {
        // The singleton, not the sender: a test may have replaced it meanwhile.
        MKHttpClient* self = GetInstance();
        if (self->inFlight > 0) --self->inFlight;
        if (self->answerObserver) self->answerObserver(url, response->isSucceed());
        onResponse(callback, onFailure, decodeBody, response);
    });
    engine::HttpClient* client = engine::HttpClient::getInstance();
    if (immediate) {
        client->sendImmediate(request.get());
    } else {
        client->send(request.get());
    }
}

std::string MKHttpClient::urlDecode(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int high = -1, low = -1;
        // Both digits must exist and be valid, otherwise the "%" is copied as it is. "%4A" gives 4
        // * 16 + 10 = 74, the letter J, while a trailing "%4" stays unchanged.
        if (text[i] == '%' && i + 2 < text.size() && (high = hexValue(text[i + 1])) >= 0 &&
            (low = hexValue(text[i + 2])) >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    size_t zero = out.find('\0');
    if (zero != std::string::npos) out.resize(zero);
    return out;
}

int MKHttpClient::upLoadPngCurl(std::string url, std::string filePath) {
    engine::curl::Easy curl = engine::curl::makeEasy();
    if (!curl) return 0;
    engine::curl::Mime form = engine::curl::makeMime(curl.get());
    curl_mimepart* part = curl_mime_addpart(form.get());
    if (!part || curl_mime_name(part, "files") != CURLE_OK) return 0;
    // Sent under the file's own name; a file that cannot be read sends nothing.
    if (curl_mime_filedata(part, filePath.c_str()) != CURLE_OK) return 0;
    curl_mime_type(part, "image/png");

    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // libcurl keeps a pointer to the form, so the form must live until the transfer is over.
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kUploadTimeoutSeconds);
    // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &MKHttpClient::write_data);
    // Verbose mode stays off: it would print the credentials in the URL.
    curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 0L);
    // An HTTP error such as 404 still counts as a completed transfer here and is returned as the
    // status.
    if (curl_easy_perform(curl.get()) != CURLE_OK) return 0;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

// Any other return value would make libcurl abort the transfer as a write error.
size_t MKHttpClient::write_data(void*, size_t size, size_t nmemb, void*) { return size * nmemb; }
