#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/network/CurlHandles.h"

namespace engine {

// What goes on the wire for one request, copied from an HttpRequest on the engine thread so the
// worker never touches the request object itself.
struct TransferSpec {
    std::string url;
    bool post = false;
    std::vector<char> body;
    std::vector<std::string> headers;
    int connectTimeout = 30;  // seconds, 0 = none
    int totalTimeout = 60;    // seconds, 0 = none
    size_t maxResponseSize = 64u << 20;
};

// What came back. `completed` means the transfer ran to its end (whatever the status).
struct TransferOutcome {
    bool completed = false;
    bool cancelled = false;
    long status = 0;
    std::string body;  // a text, so a reader can take it whole without a copy
    std::string error;
};

// One libcurl easy handle (move-only). Reusing one transfer for several requests in a row keeps
// their connections alive between them.
class HttpTransfer {
public:
    HttpTransfer();

    // Runs `params` on the calling thread until it ends or `abort` becomes true (checked while the
    // transfer waits or moves data).
    TransferOutcome perform(const TransferSpec& params, const std::atomic<bool>& abort);

private:
    curl::Easy _curl;
};

}  // namespace engine
