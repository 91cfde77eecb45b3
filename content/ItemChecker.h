#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "content/CheckReport.h"

namespace content {

// The bone data of "AnimatonData/bone.xml": type name -> bone names.
struct BoneTable {
    std::map<std::string, std::vector<std::string>> types;
    std::set<std::string> all;
    // False with `error` when the text is not bone data.
    static bool parse(const std::string& xml, BoneTable& out, std::string& error);
};

// Checks items (a skin.xml with its atlas and item armatures), dress packages, atlases and
// armature exports against the engine's own readers.
class ItemChecker {
public:
    // Finds a file by its path relative to the folder being checked; null when missing.
    using Lookup = std::function<const std::string*(const std::string& path)>;

    // An item folder: its skin.xml, atlas, item armatures. `where` names the folder in lines.
    static void checkItem(const Lookup& files, const std::string& where, const BoneTable& bones, CheckReport& report);
    // A dress package archive of dress `pid` (0: take the folder of the first entry) and type
    // `fid` (0: unknown): entries under "<pid>/", then the item (or the picture of a background).
    static void checkPackage(const std::string& zipPath, const std::string& where, int pid, int fid,
                             const BoneTable& bones, CheckReport& report);
    // An atlas: the plist reads as frames inside its picture. Adds the frame names to `frames`.
    static bool checkAtlas(const std::string& plist, const std::string* png, const std::string& where,
                           std::set<std::string>& frames, CheckReport& report);
    // An armature export named `armature`, with its atlases found through `files` (paths
    // relative to the export's folder). `bones` (may be empty) must all be bones of it. Answers
    // the export's frame event texts through `events` (may be null).
    static bool checkExport(const std::string& text, const std::string& where, const std::string& armature,
                            const Lookup& files, const std::set<std::string>& bones, CheckReport& report,
                            std::vector<std::string>* events = nullptr);
};

}  // namespace content
