/*
 * Turns atlas property lists into named sprite frames and remembers which names each file added.
 * The file-based calls settle the texture and pass through addFramesOfFile to addFrames, which
 * parses the text, has readFrame interpret each entry by the atlas's format, and stores the
 * results. Loading keeps names already present, while addSpriteFrame replaces them. _frames holds
 * the frames, and _framesOfFile holds names under the plist's resolved path, so a whole atlas can
 * be removed later. Both belong to one shared instance without locking.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/base/CheckedNumber.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/PropertyList.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Made by the first getInstance, and made again, empty, if it is asked for after destroyInstance.
SpriteFrameCache* s_instance = nullptr;

// Reads "{a,b}" (spaces allowed around numbers) into two numbers; nullopt when malformed.
std::optional<Vec2> parsePair(const std::string& s, size_t& pos) {
    auto skip = [&] {
        while (pos < s.size() && s[pos] == ' ') ++pos;
    };
    // strtod tells how far it read: an end equal to the start means there was no number, otherwise
    // pos moves on by the characters consumed.
    auto number = [&](double& out) {
        skip();
        const char* start = s.c_str() + pos;
        char* end = nullptr;
        out = std::strtod(start, &end);
        if (end == start) return false;
        pos += size_t(end - start);
        skip();
        return true;
    };
    double a = 0, b = 0;
    skip();
    if (pos >= s.size() || s[pos] != '{') return std::nullopt;
    ++pos;
    if (!number(a) || pos >= s.size() || s[pos] != ',') return std::nullopt;
    ++pos;
    if (!number(b) || pos >= s.size() || s[pos] != '}') return std::nullopt;
    ++pos;
    // pos now stands just past the closing brace, so parseRect can go on from there. After a
    // failure pos may be anywhere, and both callers give up.
    return Vec2(float(a), float(b));
}

// The pair must be the whole string apart from spaces: " {3,4} " gives (3, 4), while "{3,4}x" and
// an empty string give nullopt.
std::optional<Vec2> parsePoint(const std::string& s) {
    size_t pos = 0;
    auto p = parsePair(s, pos);
    while (pos < s.size() && s[pos] == ' ') ++pos;
    if (!p || pos != s.size()) return std::nullopt;
    return p;
}

// Reads an origin pair and a size pair inside outer braces: "{{2,3},{40,50}}" becomes Rect(2, 3,
// 40, 50). Anything but spaces after the last brace makes it malformed.
std::optional<Rect> parseRect(const std::string& s) {
    size_t pos = 0;
    auto skip = [&] {
        while (pos < s.size() && s[pos] == ' ') ++pos;
    };
    skip();
    if (pos >= s.size() || s[pos] != '{') return std::nullopt;
    ++pos;
    auto origin = parsePair(s, pos);
    // parsePair skips spaces before its brace but not after it, so those before the comma are
    // skipped here.
    skip();
    if (!origin || pos >= s.size() || s[pos] != ',') return std::nullopt;
    ++pos;
    auto size = parsePair(s, pos);
    skip();
    if (!size || pos >= s.size() || s[pos] != '}') return std::nullopt;
    ++pos;
    skip();
    if (pos != s.size()) return std::nullopt;
    return Rect(origin->x, origin->y, size->x, size->y);
}

// One entry brought to a common shape, whatever its format. Only format 3 fills aliases, and
// rotated stays false for formats 0 and 1.
struct FrameValues {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
    std::vector<std::string> aliases;
};

// One frame entry of the given format; the reason in `error` when it cannot be read.
std::optional<FrameValues> readFrame(const PropertyList& d, int format, std::string& error) {
    FrameValues v;
    // Reads a required pair. On failure it leaves out alone and puts the key and its text into
    // error, so the caller only has to return.
    auto point = [&](const char* key, Vec2& out) {
        auto p = parsePoint(d.stringFor(key));
        if (!p) error = std::string("malformed or missing ") + key + " \"" + d.stringFor(key) + "\"";
        if (p) out = *p;
        return bool(p);
    };
    // Format 0 keeps every value as a separate number, so nothing here is parsed from text and no
    // entry is refused.
    if (format == 0) {
        v.rect = Rect(float(d.numberFor("x")), float(d.numberFor("y")), float(d.numberFor("width")),
                      float(d.numberFor("height")));
        v.offset = Vec2(float(d.numberFor("offsetX")), float(d.numberFor("offsetY")));
        // Old files carry negative original heights.
        v.original =
            Size(std::fabs(float(d.numberFor("originalWidth"))), std::fabs(float(d.numberFor("originalHeight"))));
        return v;
    }
    if (format == 1 || format == 2) {
        auto r = parseRect(d.stringFor("frame"));
        if (!r) {
            error = "malformed or missing frame \"" + d.stringFor("frame") + "\"";
            return std::nullopt;
        }
        v.rect = *r;
        // Only format 2 reads the flag; in format 1 a "rotated" key has no effect.
        v.rotated = format == 2 && d.boolFor("rotated");
        Vec2 size;
        // The test stops at the first bad key, so error names that one.
        if (!point("offset", v.offset) || !point("sourceSize", size)) return std::nullopt;
        v.original = Size(size.x, size.y);
        return v;
    }
    // Format 3: only the origin of textureRect is trusted; the size comes from spriteSize.
    auto r = parseRect(d.stringFor("textureRect"));
    if (!r) {
        error = "malformed or missing textureRect \"" + d.stringFor("textureRect") + "\"";
        return std::nullopt;
    }
    Vec2 spriteSize, sourceSize;
    if (!point("spriteSize", spriteSize) || !point("spriteSourceSize", sourceSize) ||
        !point("spriteOffset", v.offset)) {
        return std::nullopt;
    }
    // With textureRect "{{10,20},{30,40}}" and spriteSize "{28,38}" this gives Rect(10, 20, 28,
    // 38). The size in textureRect is dropped, yet it must still parse.
    v.rect = Rect(r->origin.x, r->origin.y, spriteSize.x, spriteSize.y);
    v.rotated = d.boolFor("textureRotated");
    v.original = Size(sourceSize.x, sourceSize.y);
    if (const PropertyList* aliases = d.find("aliases")) {
        for (const PropertyList& a : aliases->array()) {
            // An empty alias would register the frame under an empty name, or under the bare
            // prefix.
            if (!a.string().empty()) v.aliases.push_back(a.string());
        }
    }
    return v;
}

// The atlas's "format" (0 when absent). A value that is no int (1e10, -1e302, NaN) counts as
// absent, with one line saying so.
int formatOf(const PropertyList* meta, const std::string& source) {
    const PropertyList* value = meta ? meta->find("format") : nullptr;
    if (!value) return 0;
    const double number = value->number(0);
    if (const std::optional<int> format = toInteger<int>(number)) return *format;
    log("SpriteFrameCache: %s has format %g out of range, read as absent", source.c_str(), number);
    return 0;
}

// Keeps the slash so that a file name can be appended directly: "ui/atlas.plist" gives "ui/", and
// a path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "v1.2/atlas" becomes "v1.2/atlas.png",
    // while "ui/atlas.plist" becomes "ui/atlas.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: cannot find %s", plist.c_str());
        return false;
    }
    // This parse serves only to find the texture and to stop before loading one when there are no
    // frames. The overload called at the end reads and parses the file again to add them.
    const PropertyList::Parsed doc = PropertyList::parse(FileUtils::getInstance()->getStringFromFile(full));
    if (!doc) {
        log("SpriteFrameCache: cannot read %s: %s", plist.c_str(), doc.error().c_str());
        return false;
    }
    const PropertyList* frames = doc->find("frames");
    if (!frames || !frames->isDict()) {
        // Particle descriptors share the extension; they have no frames and no texture to load.
        log("SpriteFrameCache: %s has no frames", plist.c_str());
        return false;
    }
    const PropertyList* meta = doc->find("metadata");
    const std::string named = meta ? meta->stringFor("textureFileName") : std::string();
    // The named texture is looked for beside the resolved plist: "ui/atlas.plist" naming "a.png"
    // gives "ui/a.png".
    const std::string texturePath = named.empty() ? withPngExtension(full) : folderOf(full) + named;
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: cannot load texture %s of %s", texturePath.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& texturePath) {
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: cannot load texture %s of %s", texturePath.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

// A null texture is not checked here; addFrames logs it and answers false.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    return addFramesOfFile(plist, texture, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithPrefix(const std::string& plist, const std::string& texturePath,
                                                 const std::string& namePrefix) {
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: cannot load texture %s of %s", texturePath.c_str(), plist.c_str());
        return false;
    }
    return addFramesOfFile(plist, texture, namePrefix);
}

// Common end of the file-based loads: resolves the path, adds the frames and records their names
// under the full path, so different spellings that resolve alike share one record.
bool SpriteFrameCache::addFramesOfFile(const std::string& plist, Texture2D* texture, const std::string& namePrefix) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: cannot find %s", plist.c_str());
        return false;
    }
    std::set<std::string> added;
    if (!addFrames(FileUtils::getInstance()->getStringFromFile(full), texture, plist, &added, namePrefix)) return false;
    // Merged, not assigned: loading the same plist again adds no known names, and assigning would
    // lose the earlier list. The entry is made even when added is empty, so an atlas whose names
    // were all taken still counts as loaded. Loads under several prefixes gather here too.
    _framesOfFile[full].insert(added.begin(), added.end());
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    // Without a set to fill, these names belong to no file, so removeSpriteFramesFromFile has no
    // record of them.
    return addFrames(plistContent, texture, "(memory)", nullptr);
}

// Everything that can return false is checked before the loop, so a failure adds nothing. Once in
// the loop, an unreadable entry is logged and skipped, and the answer is still true.
bool SpriteFrameCache::addFrames(const std::string& content, Texture2D* texture, const std::string& source,
                                 std::set<std::string>* added, const std::string& namePrefix) {
    if (!texture) {
        log("SpriteFrameCache: no texture for %s", source.c_str());
        return false;
    }
    const PropertyList::Parsed doc = PropertyList::parse(content);
    if (!doc) {
        log("SpriteFrameCache: cannot read %s: %s", source.c_str(), doc.error().c_str());
        return false;
    }
    const PropertyList* frames = doc->find("frames");
    if (!frames || !frames->isDict()) {
        log("SpriteFrameCache: %s has no frames", source.c_str());
        return false;
    }
    const PropertyList* meta = doc->find("metadata");
    const int format = formatOf(meta, source);
    // readFrame treats whatever is not 0, 1 or 2 as format 3, so other values must be stopped
    // here.
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: %s has unsupported format %d", source.c_str(), format);
        return false;
    }
    // Shared by all entries; readFrame writes it on each of its failing paths, so a logged reason
    // is the current entry's.
    std::string error;
    for (const auto& [bareName, entry] : frames->dict()) {
        const std::string name = namePrefix + bareName;
        // First loaded wins: a name already known keeps its frame.
        if (_frames.count(name)) continue;
        // An entry passed over above is never read, so its aliases are not registered either.
        auto values = readFrame(entry, format, error);
        if (!values) {
            log("SpriteFrameCache: %s frame %s skipped: %s", source.c_str(), bareName.c_str(), error.c_str());
            continue;
        }
        // Only reported: the frame is still added with these sizes.
        if (values->rect.size.width > values->original.width || values->rect.size.height > values->original.height) {
            log("SpriteFrameCache: %s frame %s is larger than its source size", source.c_str(), bareName.c_str());
        }
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, values->rect, values->rotated, values->offset, values->original);
        addSpriteFrame(frame, name);
        if (added) added->insert(name);
        // Aliases point at the same frame object, so a change made through one name shows under
        // the others. They also follow first wins: an alias equal to a later entry's name takes
        // it, and that entry is then skipped.
        for (const std::string& bareAlias : values->aliases) {
            const std::string alias = namePrefix + bareAlias;
            if (_frames.count(alias)) continue;
            addSpriteFrame(frame, alias);
            if (added) added->insert(alias);
        }
    }
    return true;
}

// Answers from the record of files, not from the frames, so it stays true after single frames are
// removed by name.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return !full.empty() && _framesOfFile.count(full) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Replaces whatever the name held, so the first-wins rule rests on addFrames checking
    // beforehand.
    _frames[name].reset(frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    // A plain pointer: a caller that keeps the frame beyond its removal from the cache needs its
    // own reference.
    return it == _frames.end() ? nullptr : it->second.get();
}

// The name stays in its file's list; removing that file later looks it up again and passes over it
// if absent.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    _frames.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    auto it = _framesOfFile.find(full);
    if (it == _framesOfFile.end()) return;
    // removeSpriteFrameByName changes only _frames, so the set being walked here stays intact.
    // Removal goes by name, so a frame put in later under a listed name goes too.
    for (const std::string& name : it->second) removeSpriteFrameByName(name);
    _framesOfFile.erase(it);
}

// Both maps are emptied together; otherwise files whose frames are gone would still be reported as
// loaded.
void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _framesOfFile.clear();
}

}  // namespace engine
