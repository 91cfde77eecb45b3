#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/network/HttpRequest.h"

namespace engine {

// The outcome of one request, made and read on the engine thread. It holds a reference to its
// request for as long as it lives.
class HttpResponse : public Ref {
public:
    // Retains `request` (never null).
    explicit HttpResponse(HttpRequest* request);

    // True when the transfer completed and the status is below 400.
    bool isSucceed() const { return _succeed; }
    // The HTTP status, or 0 when no status arrived (refused connection, time-out before the
    // reply, cancelled).
    long getResponseCode() const { return _responseCode; }
    // The body bytes as they arrived, also for error statuses. Never null; owned by the response.
    // Held as a text, so that a reader can move a reply of megabytes out whole instead of
    // copying it into a text of its own.
    std::string* getResponseData() { return &_responseData; }
    const std::string* getResponseData() const { return &_responseData; }
    // Why the request did not succeed: libcurl's text, or a short text of our own for an error
    // status or a cancelled request. Empty on success.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    // Never null while the response lives.
    HttpRequest* getHttpRequest() const { return _request.get(); }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _responseCode = code; }
    void setResponseData(std::string data) { _responseData = std::move(data); }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }

protected:
    ~HttpResponse() override;

private:
    RefPtr<HttpRequest> _request;
    bool _succeed = false;
    long _responseCode = 0;
    std::string _responseData;
    std::string _errorBuffer;
};

}  // namespace engine
