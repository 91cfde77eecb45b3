#pragma once

#include <string>
#include <vector>

// The module's settings record: where the servers are, the account and device credentials,
// the own user id and the host's paths. Filled from the build defaults (CMake cache variables
// MOREKA_*), then by the host: environment variables of the same names, or command-line flags.
// The module reads no configuration file.
struct MKSettings {
    std::string apiBaseUrl;       // scheme and host[:port] of the API server, no trailing "/"
    std::string downloadBaseUrl;  // scheme and host[:port] of the download server, no trailing "/"
    std::string openid;           // account id, 28 letters/digits
    std::string cert;             // account certificate, 44 letters/digits
    std::string driverid;         // device id, upper-case UUID text (36 characters)
    int myUserId = 9032394;       // the module's own user
    std::string writablePath;     // empty: the engine's default; else ends in "/"
    std::string hostClassPath;    // JNI path of the host class

    // Limits on what comes from outside; reaching one is a stated error, never a partial result.
    long long maxJsonBytes = 8LL << 20;        // one reply or saved/downloaded JSON text
    long long maxDownloadBytes = 256LL << 20;  // one downloaded file
    long long maxEntryBytes = 64LL << 20;      // one unpacked zip entry

    // Download jobs run on at most this many worker threads at once (1 to kMaxDownloadWorkers);
    // the others wait for a free worker.
    static constexpr int kMaxDownloadWorkers = 64;
    int downloadWorkers = 8;

    // The values compiled in from the CMake cache.
    static MKSettings buildDefaults();

    // The process-wide record, made from buildDefaults() and the environment on first use.
    // Engine thread (or start-up before any other thread runs) only.
    static MKSettings& current();

    // Reads MOREKA_API_URL, MOREKA_DOWNLOAD_URL, MOREKA_OPENID, MOREKA_CERT, MOREKA_DRIVERID,
    // MOREKA_MY_UID, MOREKA_WRITABLE_PATH, MOREKA_HOST_CLASS, MOREKA_MAX_JSON_BYTES,
    // MOREKA_MAX_DOWNLOAD_BYTES, MOREKA_MAX_ENTRY_BYTES and MOREKA_DOWNLOAD_WORKERS where they
    // are set.
    void applyEnvironment();

    // Sets one value by flag name ("api-url", "download-url", "openid", "cert", "driverid",
    // "uid", "writable-path", "host-class", "max-json-bytes", "max-download-bytes",
    // "max-entry-bytes", "download-workers"). False for an unknown name, a uid that is not a
    // decimal 32-bit number, a limit that is not a positive decimal number or a worker count
    // outside 1 to kMaxDownloadWorkers; nothing changes then.
    bool set(const std::string& name, const std::string& value);

    // Takes "--name=value" and "--name value" for the names of set(); answers the arguments it
    // did not use, in order. A known flag with a bad value is left in the answer too.
    std::vector<std::string> applyArguments(const std::vector<std::string>& args);

    // One line "name=value ..." of every setting by flag name, credentials shown as "***" (or
    // "(unset)" when empty), for a host to print what it runs with.
    std::string describe() const;

    // The download server's base URL followed by "/comm".
    std::string downloadPrefix() const;

    // `text` with the values of openid, cert and driverid replaced by "***", both where a query
    // names them and wherever the configured values occur. Every log line that may carry a URL
    // goes through this.
    std::string redact(const std::string& text) const;
};
