#include "engine/network/HttpTransfer.h"

#include <curl/curl.h>
#include <strings.h>

#include <mutex>
#include <utility>

namespace engine {
namespace {

struct BodySink {
    std::string* body;
    size_t limit;
    CURL* curl;
    bool overflowed = false;
    bool sized = false;  // room for the announced length was asked for
};

// Room for the announced length, within the limit, before the first bytes: a body of megabytes
// grown by doubling would hold up to twice its size.
void reserveAnnounced(BodySink& sink) {
    curl_off_t announced = -1;
    if (curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK || announced <= 0)
        return;
    if (sink.limit == 0 || static_cast<unsigned long long>(announced) > sink.limit) return;
    sink.body->reserve(static_cast<size_t>(announced));
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    size_t bytes = size * count;
    if (!sink->sized) {
        sink->sized = true;
        reserveAnnounced(*sink);
    }
    if (sink->limit != 0 && sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool hasHeader(const std::vector<std::string>& headers, const char* name) {
    // The colon belongs to the prefix, so "expect: x" matches "Expect" but "Expect-Other: x" does
    // not.
    std::string prefix = std::string(name) + ":";
    for (const std::string& h : headers) {
        if (h.size() >= prefix.size() && strncasecmp(h.c_str(), prefix.c_str(), prefix.size()) == 0) return true;
    }
    return false;
}

}  // namespace

HttpTransfer::HttpTransfer() : _curl(curl::makeEasy()) {}

TransferOutcome HttpTransfer::perform(const TransferSpec& params, const std::atomic<bool>& abort) {
    TransferOutcome outcome;
    CURL* curl = _curl.get();
    if (curl == nullptr) {
        outcome.error = "cannot create a libcurl handle";
        return outcome;
    }
    curl_easy_reset(curl);

    char errorBuffer[CURL_ERROR_SIZE] = {0};
    BodySink sink{&outcome.body, params.maxResponseSize, curl};
    curl::Slist headers;
    for (const std::string& line : params.headers) curl::append(headers, line.c_str());
    // libcurl would otherwise hold larger POST bodies back for a "100 Continue" that some servers
    // never send, stalling every such request by a second.
    if (params.post && !hasHeader(params.headers, "Expect")) curl::append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, params.url.c_str());
    // An HTTP client: other schemes in a URL are refused rather than read from disk or elsewhere.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(params.connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(params.totalTimeout));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abort));
    if (headers.get()) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (params.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(params.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, params.body.empty() ? "" : params.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.completed = (code == CURLE_OK);
    if (code == CURLE_ABORTED_BY_CALLBACK && abort.load()) {
        outcome.cancelled = true;
        outcome.error = "cancelled: the HTTP client was shut down";
    } else if (sink.overflowed) {
        outcome.error = "response body larger than " + std::to_string(params.maxResponseSize) + " bytes";
    } else if (code != CURLE_OK) {
        outcome.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
    // The handle must not keep pointers into this frame.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    return outcome;
}

}  // namespace engine
