#include "src/common/MKSettings.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#ifndef MOREKA_DEFAULT_API_URL
#define MOREKA_DEFAULT_API_URL "http://127.0.0.1:8080"
#endif
#ifndef MOREKA_DEFAULT_DOWNLOAD_URL
#define MOREKA_DEFAULT_DOWNLOAD_URL "http://127.0.0.1:8080"
#endif
#ifndef MOREKA_DEFAULT_OPENID
#define MOREKA_DEFAULT_OPENID ""
#endif
#ifndef MOREKA_DEFAULT_CERT
#define MOREKA_DEFAULT_CERT ""
#endif
#ifndef MOREKA_DEFAULT_DRIVERID
#define MOREKA_DEFAULT_DRIVERID ""
#endif
#ifndef MOREKA_DEFAULT_MY_UID
#define MOREKA_DEFAULT_MY_UID "9032394"
#endif
#ifndef MOREKA_DEFAULT_HOST_CLASS
#define MOREKA_DEFAULT_HOST_CLASS "com/moreka/host/NativeHelper"
#endif

namespace {

// Ties a flag name of set() to the environment variable that carries the same setting.
struct Binding {
    const char* flag;
    const char* environment;
};

const Binding kBindings[] = {
    {"api-url", "MOREKA_API_URL"},
    {"download-url", "MOREKA_DOWNLOAD_URL"},
    {"openid", "MOREKA_OPENID"},
    {"cert", "MOREKA_CERT"},
    {"driverid", "MOREKA_DRIVERID"},
    {"uid", "MOREKA_MY_UID"},
    {"writable-path", "MOREKA_WRITABLE_PATH"},
    {"host-class", "MOREKA_HOST_CLASS"},
    {"max-json-bytes", "MOREKA_MAX_JSON_BYTES"},
    {"max-download-bytes", "MOREKA_MAX_DOWNLOAD_BYTES"},
    {"max-entry-bytes", "MOREKA_MAX_ENTRY_BYTES"},
    {"download-workers", "MOREKA_DOWNLOAD_WORKERS"},
};

// Leaves `out` alone on failure, so the caller's field keeps its earlier value. "2147483648" is
// refused, being one above the 32-bit maximum.
bool parseUid(const std::string& text, int& out) {
    // strtoll() consumes nothing of an empty text and `end` then points at the terminator, so
    // without this test "" would read as 0.
    if (text.empty()) return false;
    // strtoll() sets errno on overflow but does not clear it on success; an old error would refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseLimit(const std::string& text, long long& out) {
    // The first character must be a digit, which shuts out the sign and the leading blanks that
    // strtoll() itself would take.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // A unit suffix stops the parse early, so "8MB" is refused rather than read as 8.
    if (errno != 0 || *end != '\0' || value <= 0) return false;
    out = value;
    return true;
}

bool parseWorkerCount(const std::string& text, int& out) {
    long long value = 0;
    if (!parseLimit(text, value) || value > MKSettings::kMaxDownloadWorkers) return false;
    out = static_cast<int>(value);
    return true;
}

// Base URLs are joined with paths that start with "/".
std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string withTrailingSlash(std::string path) {
    // Empty stays empty because it stands for the engine's default; a slash added here would turn
    // it into the root folder.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // find("") matches at every position, so an unset credential would insert masks without end.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement is not scanned again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// Replaces the value of every "<key>=" query member (up to the next "&", "#" or blank).
void redactQueryMember(std::string& text, const std::string& key) {
    const std::string marker = key + "=";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        // Skips a match inside a longer key: for "cert", "?mycert=1&cert=2" becomes
        // "?mycert=1&cert=***".
        if (at > 0 && text[at - 1] != '?' && text[at - 1] != '&') continue;
        size_t start = at + marker.size();
        size_t end = text.find_first_of("&# \t\r\n", start);
        if (end == std::string::npos) end = text.size();
        text.replace(start, end - start, "***");
    }
}

}  // namespace

MKSettings MKSettings::buildDefaults() {
    MKSettings s;
    s.apiBaseUrl = withoutTrailingSlash(MOREKA_DEFAULT_API_URL);
    s.downloadBaseUrl = withoutTrailingSlash(MOREKA_DEFAULT_DOWNLOAD_URL);
    s.openid = MOREKA_DEFAULT_OPENID;
    s.cert = MOREKA_DEFAULT_CERT;
    s.driverid = MOREKA_DEFAULT_DRIVERID;
    // A build value that does not parse leaves the member's own initial value in place.
    parseUid(MOREKA_DEFAULT_MY_UID, s.myUserId);
    s.hostClassPath = MOREKA_DEFAULT_HOST_CLASS;
    return s;
}

MKSettings& MKSettings::current() {
    // The record is never deleted, so static destructors can still read it.
    static MKSettings* instance = [] {
        auto* s = new MKSettings(buildDefaults());
        s->applyEnvironment();
        return s;
    }();
    return *instance;
}

void MKSettings::applyEnvironment() {
    for (const Binding& b : kBindings) {
        // A variable set to empty text clears a text setting, while an empty uid or limit is
        // refused and the earlier value stays.
        if (const char* value = std::getenv(b.environment)) set(b.flag, value);
    }
}

bool MKSettings::set(const std::string& name, const std::string& value) {
    if (name == "api-url") {
        apiBaseUrl = withoutTrailingSlash(value);
    } else if (name == "download-url") {
        downloadBaseUrl = withoutTrailingSlash(value);
    } else if (name == "openid") {
        openid = value;
    } else if (name == "cert") {
        cert = value;
    } else if (name == "driverid") {
        driverid = value;
    } else if (name == "uid") {
        return parseUid(value, myUserId);
    } else if (name == "writable-path") {
        writablePath = withTrailingSlash(value);
    } else if (name == "host-class") {
        hostClassPath = value;
    } else if (name == "max-json-bytes") {
        return parseLimit(value, maxJsonBytes);
    } else if (name == "max-download-bytes") {
        return parseLimit(value, maxDownloadBytes);
    } else if (name == "max-entry-bytes") {
        return parseLimit(value, maxEntryBytes);
    } else if (name == "download-workers") {
        return parseWorkerCount(value, downloadWorkers);
    } else {
        return false;
    }
    return true;
}

std::vector<std::string> MKSettings::applyArguments(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            rest.push_back(arg);
            continue;
        }
        size_t eq = arg.find('=');
        // In "--uid=5" the "=" is at index 5, so the 3 characters from index 2 give "uid".
        std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        bool known = false;
        for (const Binding& b : kBindings) known = known || name == b.flag;
        // An unknown flag goes back alone; the argument after it is then judged on its own.
        if (!known) {
            rest.push_back(arg);
            continue;
        }
        if (eq != std::string::npos) {
            // Only the first "=" splits, so the value itself may contain more of them.
            if (!set(name, arg.substr(eq + 1))) rest.push_back(arg);
        } else if (i + 1 < args.size()) {
            if (!set(name, args[i + 1])) {
                rest.push_back(arg);
                rest.push_back(args[i + 1]);
            }
            // The value was consumed with its flag, accepted or not, and must not be looked at as
            // an argument of its own.
            ++i;
        } else {
            rest.push_back(arg);
        }
    }
    return rest;
}

std::string MKSettings::describe() const {
    auto secret = [](const std::string& v) { return v.empty() ? std::string("(unset)") : std::string("***"); };
    return "api-url=" + apiBaseUrl + " download-url=" + downloadBaseUrl + " openid=" + secret(openid) +
           " cert=" + secret(cert) + " driverid=" + secret(driverid) + " uid=" + std::to_string(myUserId) +
           " writable-path=" + (writablePath.empty() ? std::string("(default)") : writablePath) +
           " host-class=" + hostClassPath + " max-json-bytes=" + std::to_string(maxJsonBytes) +
           " max-download-bytes=" + std::to_string(maxDownloadBytes) +
           " max-entry-bytes=" + std::to_string(maxEntryBytes) + " download-workers=" + std::to_string(downloadWorkers);
}

std::string MKSettings::downloadPrefix() const { return downloadBaseUrl + "/comm"; }

std::string MKSettings::redact(const std::string& text) const {
    std::string out = text;
    // The pass by key also masks values that differ from the configured ones; the passes below
    // catch the configured ones outside a query.
    for (const char* key : {"openid", "cert", "driverid"}) redactQueryMember(out, key);
    replaceAll(out, openid, "***");
    replaceAll(out, cert, "***");
    replaceAll(out, driverid, "***");
    return out;
}
