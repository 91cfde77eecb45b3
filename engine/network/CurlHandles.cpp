/*
 * Ties libcurl's free functions to the owning pointers and wraps creation, so a failed creation
 * reaches the caller as a null handle.
 */
#include "engine/network/CurlHandles.h"

#include <curl/curl.h>

#include <mutex>

namespace engine {
namespace curl {

void EasyCleanup::operator()(Curl_easy* handle) const { curl_easy_cleanup(handle); }
void MimeFree::operator()(curl_mime* mime) const { curl_mime_free(mime); }
void SlistFree::operator()(curl_slist* list) const { curl_slist_free_all(list); }

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Easy makeEasy() {
    globalInit();
    return Easy(curl_easy_init());
}

Mime makeMime(Curl_easy* easy) { return Mime(easy ? curl_mime_init(easy) : nullptr); }

void append(Slist& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (grown) {
        // For a non-empty list libcurl returns the same head, so reset without this release would
        // free the list just extended.
        list.release();
        list.reset(grown);
    }
}

}  // namespace curl
}  // namespace engine
