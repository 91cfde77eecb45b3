/*
 * Keeps the list of fuzz targets and the tools shared by the programs that run them: outcome
 * names, aborting checks and file helpers. Targets join through addTarget and are read through
 * targets. The scratch folder is made on first request and removed at normal exit.
 */
#include "tests/fuzz/support/FuzzTarget.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace fuzz {

namespace {

std::vector<Target>& registry() {
    // Built on first use, so targets may register from static initialisers in whatever order those
    // run.
    static std::vector<Target> list;
    return list;
}

}  // namespace

const std::vector<Target>& targets() { return registry(); }

bool addTarget(const Target& target) {
    registry().push_back(target);
    return true;
}

void quietLogs() {
    static const bool done = [] {
        engine::setLogSink([](const engine::LogLine&) {});
        return true;
    }();
    (void)done;
}

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// When the name holds neither marker, `outcome` is left unset and must not be read.
bool expectedOutcome(const std::string& name, Outcome& outcome) {
    if (name.find(".accepted") != std::string::npos) {
        outcome = Outcome::Accepted;
        return true;
    }
    if (name.find(".refused") != std::string::npos) {
        outcome = Outcome::Refused;
        return true;
    }
    return false;
}

bool removeTree(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link to a folder is unlinked and its contents stay. A
    // missing path counts as removed.
    if (lstat(path.c_str(), &st) != 0) return true;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& name : folderEntries(path)) removeTree(path + "/" + name);
        return rmdir(path.c_str()) == 0;
    }
    return unlink(path.c_str()) == 0;
}

const std::string& scratchFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/moreka-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp fills in the X's in place, so it needs a writable, zero-terminated buffer.
        buffer.push_back('\0');
        require(mkdtemp(buffer.data()) != nullptr, "a scratch folder can be made");
        // Static so that the captureless exit handler can reach it, and built before the handler
        // is registered, so it is destroyed only after the handler has run.
        static std::string made;
        made = buffer.data();
        std::atexit([] { removeTree(made); });
        return made;
    }();
    return folder;
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting keeps runs repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first so the file is closed even after a short write; it may also report a
    // failed flush.
    return std::fclose(f) == 0 && ok;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace fuzz
