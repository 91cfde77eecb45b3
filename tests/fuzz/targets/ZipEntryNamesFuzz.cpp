// Entry names alone: the input, one name per line, becomes a real archive (a name ending in
// "/" a folder, any other a small file), unpacked into a storage folder. A name refused by the
// check writes nothing; no name writes anything beside the storage folder.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "src/resource/PackageUnpacker.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/support/ZipBuilder.h"

namespace {

constexpr size_t kMaxNames = 8;

std::vector<std::string> namesOf(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size() && names.size() < kMaxNames) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // An archive name ends at its first zero byte, as the writer takes it.
        std::string name = text.substr(start, end - start);
        names.push_back(name.substr(0, name.find('\0')));
        start = end + 1;
    }
    return names;
}

// What the check must mean: neither absolute nor with a ".." component.
bool staysInside(const std::string& name) {
    if (!name.empty() && name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::vector<std::string> names = namesOf(std::string(reinterpret_cast<const char*>(data), size));
    bool allSafe = true;
    ZipBuilder zip;
    for (const std::string& name : names) {
        const bool safe = PackageUnpacker::isSafeEntryName(name);
        fuzz::require(!safe || staysInside(name), "a safe name stays inside the folder");
        allSafe = allSafe && safe;
        if (!name.empty() && name.back() == '/')
            zip.directory(name);
        else
            zip.file(name, "x");
    }
    const std::string sandbox = fuzz::scratchFolder() + "/names";
    fuzz::require(fuzz::removeTree(sandbox), "the sandbox is cleared");
    fuzz::require(mkdir(sandbox.c_str(), 0755) == 0 && mkdir((sandbox + "/store").c_str(), 0755) == 0, "sandbox");
    const std::string archive = sandbox + "/names.zip";
    if (!zip.write(archive)) return fuzz::Outcome::Refused;
    const bool unpacked = PackageUnpacker::unpack(archive, sandbox + "/store/");
    fuzz::require(allSafe || !unpacked, "an unsafe name fails the unpack");
    fuzz::require(fuzz::folderEntries(sandbox) == std::vector<std::string>({"names.zip", "store"}),
                  "nothing beside the storage folder");
    return unpacked ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

std::vector<fuzz::Sample> seeds() {
    return {
        {"plain", "a.txt\nb/c.txt"},
        {"folders", "pkg/\npkg/img/\npkg/img/p.png"},
        {"dots", "./a\nb/./c\n.hidden\n...\n..x"},
        {"parent", "../up.txt"},
        {"deep-parent", "a/b/../../../up.txt"},
        {"absolute", "/tmp/abs.txt"},
        {"backslashes", "a\\b.txt\n..\\up.txt"},
    };
}

}  // namespace

MOREKA_FUZZ_TARGET(zip_entry_names, run, seeds, nullptr);
