/*
 * Writes content for a local HTTP server, starts that server as a child process and talks to it
 * over loopback. A DevContentFixture gathers records in memory, while the files added with addFile
 * go to disk at once; the records reach the disk only with write(). The DevServer constructor
 * spawns the child and reads the port from its first line of output. The control calls then go
 * through get() to that port as GET requests under /__control/, with faults described by a
 * DevServerFault. The destructor ends the child and reaps it.
 */
#include "tests/support/DevServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>

#include "devserver/DevText.h"
#include "devserver/format/DevContentWriter.h"

extern char** environ;

namespace testsupport {

// standard() and addDevAccount() both copy the uid, openid and cert from here, so a test can use
// these constants with either kind of content.
const DevAccount kDevAccount = {9032394, "devOpenid0123456789abcdefXYZ", "devCert0123456789abcdefghijklmnopqrstuvwxyzQ",
                                "5E2D0C1B-8A7F-4E3D-9C2B-1A0F9E8D7C6B"};

namespace {

void makeDirectories(const std::string& path) {
    // The search starts at index 1 so that the leading slash of an absolute path isn't taken for a
    // folder with an empty name. For /tmp/a/b this makes /tmp, /tmp/a and, after the loop,
    // /tmp/a/b. Results of mkdir are ignored because most folders usually exist already; a real
    // failure shows when a file is opened there.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        mkdir(path.substr(0, at).c_str(), 0777);
    }
    mkdir(path.c_str(), 0777);
}

bool writeFile(const std::string& path, const std::string& bytes) {
    // The path needs a slash, since what stands before the last one is made as a folder.
    makeDirectories(path.substr(0, path.rfind('/')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

DevContentFixture DevContentFixture::standard(const std::string& folder) {
    DevContentFixture f(folder);
    // The second number runs against fid (fid 1 gets 10, fid 10 gets 1), so a list sorted by one
    // can't pass for a list sorted by the other.
    for (int fid = 1; fid <= 10; ++fid) {
        std::string n = std::to_string(fid);
        f.add(Type{fid, 11 - fid, "type" + n, "about type " + n, "/icon/type/" + n + ".png", "/icon/type/",
                   "/icon/type/" + n + "_on.png"});
        f.addFile("/icon/type/" + n + ".png", "type icon " + n);
        f.addFile("/icon/type/" + n + "_on.png", "light type icon " + n);
    }
    // Adds a dress together with its icon and package files, so the URLs in the record have
    // something behind them. The charm follows from the pid: 101 gives 3 and 901 gives 5, as
    // remainders of 7.
    auto dress = [&f](int pid, int fid, int coin, int diamond, int lolipop, std::vector<int> packages) {
        Dress d;
        d.pid = pid;
        d.fid = fid;
        d.coin = coin;
        d.diamond = diamond;
        d.lolipop = lolipop;
        d.charm = pid % 7;
        d.pname = "dress " + std::to_string(pid);
        d.iconUrl = "/icon/dress/" + std::to_string(pid) + ".png";
        d.resUrl = "/res/" + std::to_string(pid) + ".zip";
        d.packages = std::move(packages);
        d.pdesc = "about dress " + std::to_string(pid);
        f.add(d);
        f.addFile(d.iconUrl, "icon of " + std::to_string(pid));
        f.addFile(d.resUrl, "package of " + std::to_string(pid));
    };
    dress(101, 1, 10, 0, 0, {});
    dress(102, 1, 0, 5, 0, {});
    // back() is the dress added just above, so these lines must stay directly after its call;
    // another dress in between would take the values instead. The same holds for 502 below.
    f._records.dresses.back().forever = 1;  // time-limited: a week from the purchase
    f._records.dresses.back().vtime = 7;
    dress(301, 3, 30, 0, 0, {});
    dress(501, 5, 0, 0, 2, {});
    dress(502, 5, 0, 50, 0, {});
    f._records.dresses.back().saleIcon = "/icon/sale/502.png";
    f._records.dresses.back().saleType = 2;
    f._records.dresses.back().discount = 0.8;
    f.addFile("/icon/sale/502.png", "sale badge of 502");
    // The package lists pids 301 and 501, which are added above, and has a price of its own: 40
    // coins against 30 coins and 2 lolipops for the two apart.
    dress(901, 9, 40, 0, 0, {301, 501});
    dress(1001, 10, 0, 0, 0, {});

    User me;
    me.uid = kDevAccount.uid;
    me.openid = kDevAccount.openid;
    me.cert = kDevAccount.cert;
    me.sex = 0;
    me.gold = 100;
    me.diamond = 20.5;
    me.lollipop = 3;
    me.maxfatigue = 120;
    me.charm = 15;
    me.showCharm = 4;
    me.shows = {Show{101, 1, 1, 0}};
    f.add(me);
    // This user gets no openid or cert here; both stay at the defaults of User.
    User other;
    other.uid = 42;
    other.sex = 1;
    other.gold = 5;
    other.shows = {Show{102, 1, 1, 0}, Show{1001, 1, 0, 1700000000000LL}};
    f.add(other);

    f.add(BaseAction{1, "/base/standby.zip", ""});
    f.add(BaseAction{2, "/base/walk.zip", ""});
    f.addFile("/base/standby.zip", "standby package");
    f.addFile("/base/walk.zip", "walk package");
    return f;
}

// Nothing is created on disk yet; the folder appears with the first file written. It must end in a
// slash, because names are appended to it directly.
DevContentFixture::DevContentFixture(std::string folder) : _folder(std::move(folder)) {
    _records.iconPath = "icon/dress/";
    _records.resPath = "AnimatonData/skindata/";
}

DevContentFixture& DevContentFixture::add(const Type& t) {
    _records.types.push_back(t);
    // A findex of 0 counts as not given and becomes the fid, so fid 4 with findex 0 is stored as
    // 4. The stored copy is changed, not the caller's object.
    if (t.findex == 0) _records.types.back().findex = t.fid;
    return *this;
}
DevContentFixture& DevContentFixture::add(const Dress& d) {
    _records.dresses.push_back(d);
    return *this;
}
DevContentFixture& DevContentFixture::add(const User& u) {
    _records.users.push_back(u);
    return *this;
}
DevContentFixture& DevContentFixture::addDevAccount() {
    // The other fields keep the defaults of User, unlike the richer record in standard(). After
    // standard() this would add a second user with the same uid.
    User me;
    me.uid = kDevAccount.uid;
    me.openid = kDevAccount.openid;
    me.cert = kDevAccount.cert;
    return add(me);
}

DevContentFixture& DevContentFixture::add(const BaseAction& a) {
    _records.baseActions.push_back(a);
    return *this;
}

DevContentFixture& DevContentFixture::setBasicactionMd5(const std::string& digest) {
    _records.basicactionMd5 = digest;
    return *this;
}

DevContentFixture& DevContentFixture::addFile(const std::string& path, const std::string& bytes) {
    // The path starts with a slash: /res/101.zip in folder /tmp/t/ lands in
    // /tmp/t/comm/res/101.zip.
    writeFile(_folder + "comm" + path, bytes);
    return *this;
}

bool DevContentFixture::write() const {
    // Stops at the first file that fails, and those written before it stay on disk.
    for (const DevContentFile& file : DevContentWriter::files(_records)) {
        if (!writeFile(_folder + file.name, file.text)) return false;
    }
    return true;
}

std::string DevServer::executable() {
    // The environment variable wins over the path built in, so another server binary can be tried
    // without a rebuild.
    if (const char* path = std::getenv("MOREKA_DEVSERVER")) return path;
#ifdef MOREKA_DEVSERVER_PATH
    return MOREKA_DEVSERVER_PATH;
#else
    return "moreka-devserver";
#endif
}

DevServer::DevServer(const std::string& contentFolder, const std::string& stateFolder) {
    std::string state = stateFolder.empty() ? contentFolder + "state/" : stateFolder;
    makeDirectories(state);
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other children. A stray copy of the write end would
    // hold the server's stdin open and it would not see the end of input. The copies made by dup2
    // below don't carry the flag, so the server gets just its stdin and stdout.
    if (pipe2(in, O_CLOEXEC) != 0) {
        _error = "pipe failed";
        return;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        _error = "pipe failed";
        return;
    }
    std::string exe = executable();
    std::vector<std::string> args = {exe, "--content", contentFolder, "--state", state, "--control", "--exit-on-eof"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change or go away before the
    // spawn. The closing null pointer marks the end of the list.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    int rc = posix_spawn(&_pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. With out[1] still open here, a server that died early
    // would not show as end of file, and the loop below would run to its deadline.
    close(in[0]);
    close(out[1]);
    // Kept open for the life of this object: the server runs with --exit-on-eof, and the pipe also
    // closes when the test process dies. It is stored before the check of rc so that the
    // destructor closes it after a failed spawn too.
    _stdinFd = in[1];
    if (rc != 0) {
        // With -1 the destructor skips the signals and the wait.
        _pid = -1;
        close(out[0]);
        _error = "cannot start " + exe;
        return;
    }

    // The first line names the port; a server that fails to start closes its output instead.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The line may arrive in pieces, so they are collected up to a newline. Each poll waits at
    // most 200 ms, which lets the 20 second deadline be checked even when nothing arrives.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[256];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    // The last colon is the one before the port, even if the address has colons of its own. For a
    // line ending in :8080, atoi reads 8080 and stops at the newline.
    size_t colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
        _error = "devserver did not start: " + line;
        return;
    }
    _port = std::atoi(line.c_str() + colon + 1);
    _baseUrl = "http://127.0.0.1:" + std::to_string(_port);
}

DevServer::~DevServer() {
    // Closing stdin comes first and SIGTERM follows. The child then has 200 x 25 ms, about 5
    // seconds, before SIGKILL; the last waitpid blocks until it is reaped, so no zombie remains.
    if (_stdinFd >= 0) close(_stdinFd);
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(_pid, nullptr, WNOHANG) == _pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
}

// Answers the HTTP status, or 0 when there was no server, no connection or no readable status
// line; body is then left untouched. The 10 second limits apply to single socket calls, not to the
// whole exchange.
int DevServer::get(const std::string& target, std::string* body) const {
    if (_port <= 0) return 0;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // HTTP/1.0 with Connection: close lets the end of the stream mark the end of the response,
        // so the loop below needs no Content-Length or chunk handling.
        std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the server into an error here; the default
        // SIGPIPE would end the test process.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[8192];
            ssize_t n;
            while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) response.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    int status = 0;
    // From HTTP/1.0 200 OK, %*s skips 1.0 without counting it and %d reads 200, so success is
    // exactly one conversion.
    if (std::sscanf(response.c_str(), "HTTP/%*s %d", &status) != 1) return 0;
    size_t split = response.find("\r\n\r\n");
    if (body) *body = split == std::string::npos ? "" : response.substr(split + 4);
    return status;
}

bool DevServer::setFault(const DevServerFault& f) {
    // Text values are percent-encoded so that an & or = inside them doesn't split the query. The
    // body depends on replaceBody and not on being non-empty, which makes an empty replacement
    // body possible.
    std::string q = "/__control/fault?prefix=" + devtext::percentEncode(f.prefix) +
                    (f.query.empty() ? std::string() : "&query=" + devtext::percentEncode(f.query)) +
                    "&status=" + std::to_string(f.status) + "&delay=" + std::to_string(f.delayMs) +
                    "&stall=" + std::to_string(f.stallMs) + "&truncate=" + (f.truncate ? "1" : "0") +
                    "&corrupt=" + (f.corrupt ? "1" : "0") + "&slow=" + std::to_string(f.slowBytesPerSecond) +
                    "&wrongmd5=" + (f.wrongMd5 ? "1" : "0") + "&times=" + std::to_string(f.times) +
                    (f.replaceBody ? "&body=" + devtext::percentEncode(f.body) : std::string());
    return get(q) == 200;
}

DevServerFault DevServerFault::withStatus(std::string prefix, int code, int times) {
    DevServerFault f;
    f.prefix = std::move(prefix);
    f.status = code;
    f.times = times;
    return f;
}

DevServerFault DevServerFault::delayed(std::string prefix, int ms, int times) {
    DevServerFault f;
    f.prefix = std::move(prefix);
    f.delayMs = ms;
    f.times = times;
    return f;
}

DevServerFault DevServerFault::stalled(std::string prefix, int ms, int times) {
    DevServerFault f;
    f.prefix = std::move(prefix);
    f.stallMs = ms;
    f.times = times;
    return f;
}

DevServerFault DevServerFault::replaced(std::string prefix, std::string body, int times) {
    DevServerFault f;
    f.prefix = std::move(prefix);
    f.replaceBody = true;
    f.body = std::move(body);
    f.times = times;
    return f;
}

// A hold is a delay of 60000 ms, so it lasts one minute and not forever. That is longer than the
// 10 second limit in get().
DevServerFault DevServerFault::held(std::string prefix, int times) { return delayed(std::move(prefix), 60000, times); }

DevServerFault DevServerFault::heldWhere(std::string prefix, std::string query, int times) {
    DevServerFault f = held(std::move(prefix), times);
    f.query = std::move(query);
    return f;
}

bool DevServer::clearFaults() { return get("/__control/clear-faults") == 200; }
bool DevServer::releaseFault(const std::string& prefix, const std::string& query) {
    return get("/__control/release-fault?prefix=" + devtext::percentEncode(prefix) +
               "&query=" + devtext::percentEncode(query)) == 200;
}
bool DevServer::reset() { return get("/__control/reset") == 200; }
bool DevServer::clearRequests() { return get("/__control/clear-requests") == 200; }

std::vector<DevServerRequest> DevServer::requests() {
    std::vector<DevServerRequest> out;
    std::string body;
    // A failed call and unreadable JSON also give an empty list, so an empty result alone doesn't
    // prove that no request was made.
    if (get("/__control/requests", &body) != 200) return out;
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    if (doc.HasParseError() || !doc.IsArray()) return out;
    for (const auto& v : doc.GetArray()) {
        // The fields are read without checks, so each entry must have them with these types, and
        // files must be an array even when empty. The strings are copied, as doc is gone after the
        // return.
        DevServerRequest r;
        r.method = v["method"].GetString();
        r.target = v["target"].GetString();
        r.path = v["path"].GetString();
        r.bodySize = v["bodySize"].GetUint64();
        for (const auto& f : v["files"].GetArray()) {
            DevServerRequest::File file;
            file.name = f["name"].GetString();
            file.filename = f["filename"].GetString();
            file.contentType = f["contentType"].GetString();
            file.md5 = f["md5"].GetString();
            file.size = f["size"].GetUint64();
            r.files.push_back(file);
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace testsupport
