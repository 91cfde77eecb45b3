// Zip unpacking of downloaded packages: the bytes as an archive, unpacked into a storage folder
// (PackageUnpacker::unpack, the step every download job ends with). Nothing may land beside
// the storage folder, whatever the archive holds.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "src/resource/PackageUnpacker.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/support/ZipBuilder.h"

namespace {

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string sandbox = fuzz::scratchFolder() + "/unpack";
    // Leftovers of the last input must go first: mkdir fails on a folder that exists, and an old
    // stray file would be taken for one of this input.
    fuzz::require(fuzz::removeTree(sandbox), "the sandbox is cleared");
    fuzz::require(mkdir(sandbox.c_str(), 0755) == 0 && mkdir((sandbox + "/store").c_str(), 0755) == 0, "sandbox");
    // The archive lies next to "store", so it is one of the two names expected below.
    const std::string archive = sandbox + "/package.zip";
    fuzz::require(fuzz::writeBytes(archive, data, size), "the archive is written");
    const bool unpacked = PackageUnpacker::unpack(archive, sandbox + "/store/");
    // Checked whether or not the unpack succeeded. An entry "../evil.txt" written from "store"
    // would land here as a third name.
    fuzz::require(fuzz::folderEntries(sandbox) == std::vector<std::string>({"package.zip", "store"}),
                  "nothing beside the storage folder");
    return unpacked ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

// The seeds share one path, so the bytes are read back before the next archive is written there.
std::string archiveOf(const ZipBuilder& zip) {
    const std::string path = fuzz::scratchFolder() + "/seed.zip";
    fuzz::require(zip.write(path), "a seed archive is written");
    return fuzz::readBytes(path);
}

std::vector<fuzz::Sample> seeds() {
    // "implied-folders" has files in folders without entries of their own; "not-a-zip" has the
    // signature of a zip entry and nothing valid after it.
    return {
        {"one-file", archiveOf(ZipBuilder().file("a.txt", "hello"))},
        {"folders", archiveOf(ZipBuilder()
                                  .directory("pkg/")
                                  .directory("pkg/img/")
                                  .file("pkg/img/p.png", noise(300, 1))
                                  .file("pkg/a.ExportJson", std::string(2000, '{')))},
        {"implied-folders", archiveOf(ZipBuilder().file("x/y/z.bin", noise(64, 2)).file("x/w.txt", ""))},
        {"unsafe-name", archiveOf(ZipBuilder().file("ok.txt", "1").file("../evil.txt", "2"))},
        {"not-a-zip", "PK\x03\x04 not really"},
    };
}

}  // namespace

MOREKA_FUZZ_TARGET(zip_unpack, run, seeds, nullptr);
