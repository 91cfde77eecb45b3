#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

// One HTTP request: what to send and whom to tell. Build it on the engine thread, hand it to
// HttpClient::send or sendImmediate, then release your own reference; the client keeps it alive
// until its callback has run. The client copies what it sends at the moment of sending, so
// changing a request afterwards changes nothing on the wire.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    // Runs on the engine thread. The client may be null when the client was shut down before the
    // request could run; the response is never null and lives until the callback returns
    // (retain it to keep it longer).
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // Starts with a reference count of 1, owned by the caller.
    HttpRequest() = default;

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // GET by default.
    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }

    // The body of a POST (copied). Ignored for GET.
    void setRequestData(const char* data, size_t size);
    const std::vector<char>& getRequestData() const { return _data; }
    size_t getRequestDataSize() const { return _data.size(); }

    // Whole header lines, e.g. "Content-Type: application/json".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    // May be empty: the request then completes without telling anyone.
    void setResponseCallback(Callback callback) { _callback = std::move(callback); }
    const Callback& getResponseCallback() const { return _callback; }

    // Free text for the caller to recognise its request by; the client never reads it.
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

protected:
    ~HttpRequest() override = default;

private:
    std::string _url;
    Type _type = Type::GET;
    std::vector<char> _data;
    std::vector<std::string> _headers;
    Callback _callback;
    std::string _tag;
};

}  // namespace engine
