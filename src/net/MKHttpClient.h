#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "src/common/IDSSingleton.h"

// The module's transport to the API server: GET requests through the engine's HTTP client,
// answered on the engine thread; the blocking thumbnail upload through libcurl.
class MKHttpClient : public IDSSingleton<MKHttpClient> {
public:
    // Called once with the (decoded) body when a request succeeded; never when it failed.
    using Callback = std::function<void(std::string&)>;
    // Called once, on the engine thread, with the HTTP response code (0 or below when no
    // response came: refused connection, time-out) when a request failed.
    using FailureHandler = std::function<void(int responseCode)>;
    // Hears every request's outcome on the engine thread before its callback runs: the URL as
    // sent (credentials included: redact before logging) and whether it succeeded.
    using AnswerObserver = std::function<void(const std::string& url, bool succeeded)>;
    // What the data classes pass to a failure handler when the reply arrived but does not parse
    // (or lacks what it must hold); no HTTP status is negative.
    static constexpr int kReplyNotParsed = -1;

    // Queued on the engine's HTTP worker, or on a thread of its own when `immediate`. The reply
    // body goes through MKBase64::decode first when `decodeBody`. Exactly one of `callback` and
    // `onFailure` (when given) is called. Engine thread only.
    void getRequest(Callback callback, std::string url, bool immediate, bool decodeBody,
                    FailureHandler onFailure = nullptr);

    // Every "%" with two hexadecimal digits becomes that byte; "+" and all else are kept. The
    // result ends at its first zero byte.
    static std::string urlDecode(std::string text);

    // A multipart/form-data POST of the PNG at `filePath` in the part "files"; blocks the calling
    // thread until the server answered or 10 seconds passed. The reply body is dropped; the
    // answer is the HTTP status, or 0 when none arrived (the file could not be read or sent, no
    // server, time-out).
    int upLoadPngCurl(std::string url, std::string filePath);

    // Requests sent by getRequest whose answer (success or failure) has not been handled yet.
    size_t requestsInFlight() const { return inFlight; }
    // One observer at a time; an empty one removes it. Engine thread only.
    void setAnswerObserver(AnswerObserver observer) { answerObserver = std::move(observer); }

    // libcurl write callback that takes and discards every byte.
    static size_t write_data(void* ptr, size_t size, size_t nmemb, void* userp);

private:
    size_t inFlight = 0;
    AnswerObserver answerObserver;
};
