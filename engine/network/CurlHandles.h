#pragma once

#include <memory>

// libcurl's handle types, declared here so that headers holding handles need not include
// curl.h. The build defines CURL_STRICTER, under which libcurl names its easy handle
// `struct Curl_easy` instead of `void`, so these are the real types.
struct Curl_easy;
struct curl_mime;
struct curl_slist;

namespace engine {
namespace curl {

struct EasyCleanup {
    void operator()(Curl_easy* handle) const;
};
struct MimeFree {
    void operator()(curl_mime* mime) const;
};
struct SlistFree {
    void operator()(curl_slist* list) const;
};

// Owning handles; each frees its libcurl object when it goes out of scope.
using Easy = std::unique_ptr<Curl_easy, EasyCleanup>;
using Mime = std::unique_ptr<curl_mime, MimeFree>;
using Slist = std::unique_ptr<curl_slist, SlistFree>;

// Makes libcurl ready for use from several threads: once per process, whoever asks first
// (thread-safe). Every handle below calls it.
void globalInit();

// A new easy handle; null when libcurl cannot make one.
Easy makeEasy();
// A new form for `easy`, which must outlive it; null when libcurl cannot make one.
Mime makeMime(Curl_easy* easy);
// `list` with `line` appended; on failure `list` is kept as it was.
void append(Slist& list, const char* line);

}  // namespace curl
}  // namespace engine
