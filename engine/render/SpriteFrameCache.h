#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/render/SpriteFrame.h"

namespace engine {

class Texture2D;

// Sprite frames by name, read from atlas property lists (formats 0 to 3). A name already known
// is kept: with duplicate names across atlases the first loaded atlas wins. Engine thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Reads `plist` (a path through FileUtils) with the texture the plist names (relative to
    // the plist's folder; the plist path with ".png" when it names none). Answers whether the
    // atlas was read; a failure logs one line naming the file and adds nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Same, with the texture given (a picture path through FileUtils, or a texture).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& texturePath);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Same, each frame (and alias) cached as `namePrefix` + its name: atlases that reuse frame
    // names (one per package, say) stay apart when each has its own prefix. The first frame of
    // a prefixed name still wins; removeSpriteFramesFromFile(plist) removes them.
    bool addSpriteFramesWithPrefix(const std::string& plist, const std::string& texturePath,
                                   const std::string& namePrefix);
    // Same, with the plist's text in memory.
    bool addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Adds (or replaces) one frame under `name`; the cache retains it.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent (logs nothing: callers probe).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that `plist` added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t size() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    bool addFrames(const std::string& content, Texture2D* texture, const std::string& source,
                   std::set<std::string>* added, const std::string& namePrefix = std::string());
    bool addFramesOfFile(const std::string& plist, Texture2D* texture, const std::string& namePrefix);

    std::map<std::string, RefPtr<SpriteFrame>> _frames;
    std::map<std::string, std::set<std::string>> _framesOfFile;  // full plist path -> names
};

}  // namespace engine
