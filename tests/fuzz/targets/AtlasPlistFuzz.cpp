// Texture atlases as a downloaded package brings them: the property list reader, then the
// sprite frame cache reading every frame of the atlas's format.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/PropertyList.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

// Made for each input, so that no engine object outlives a run.
engine::RefPtr<engine::Texture2D> atlasTexture() {
    // The 16 by 16 size matches the size the seeds state in their metadata, and their frame
    // rectangles lie inside it.
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    fuzz::require(texture->initWithImage(engine::Image(16, 16)), "the atlas texture");
    return texture;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The text is parsed here on its own and again by the cache below, so the two answers can be
    // held against each other.
    const engine::PropertyList::Parsed list = engine::PropertyList::parse(text);
    const bool isList = list.ok();
    fuzz::require(isList || !list.error().empty(), "a refused list says why");
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The texture is a temporary whose RefPtr lives until the end of this statement. Whatever uses
    // the texture after the call needs a reference of its own.
    const bool added = cache->addSpriteFramesWithFileContent(text, atlasTexture().get());
    // Only one direction is required: a readable list may still yield no frames. The outcome
    // therefore follows the cache's answer and not the parser's.
    fuzz::require(isList || !added, "frames only from a property list");
    // The cache is shared by the whole process, so it is emptied for the next input. The pool is
    // cleared afterwards, so that it also lets go of anything the removal hands to it.
    cache->removeSpriteFrames();
    engine::AutoreleasePool::getInstance()->clear();
    return added ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

// The format is passed as a whole element, not a bare number, so that the seeds can state it as an
// integer, a real or a string. The frames text is a run of key and dict pairs.
std::string plist(const std::string& format, const std::string& frames) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict><key>format</key>" + format +
           "<key>textureFileName</key><string>atlas.png</string><key>size</key><string>{16,16}</string>"
           "</dict></dict></plist>";
}

std::vector<fuzz::Sample> seeds() {
    const std::string format0 =
        "<key>a.png</key><dict><key>x</key><integer>4</integer><key>y</key><integer>4</integer><key>width</key>"
        "<integer>2</integer><key>height</key><integer>2</integer><key>offsetX</key><real>0.5</real><key>offsetY</key>"
        "<real>0</real><key>originalWidth</key><integer>2</integer><key>originalHeight</key><integer>-2</integer></"
        "dict>";
    // Used for both format 1 and format 2, so those two seeds differ only in the format element.
    const std::string format12 =
        "<key>b.png</key><dict><key>frame</key><string>{{1,1},{3,2}}</string><key>offset</key><string>{1,0}</string>"
        "<key>rotated</key><true/><key>sourceSize</key><string>{5,4}</string></dict>";
    const std::string format3 =
        "<key>c.png</key><dict><key>aliases</key><array><string>c-alias</string></array><key>spriteOffset</key>"
        "<string>{1, 0}</string><key>spriteSize</key><string>{3, 2}</string><key>spriteSourceSize</key>"
        "<string>{5, 4}</string><key>textureRect</key><string>{{1, 1}, {2, 3}}</string><key>textureRotated</key>"
        "<false/></dict>";
    // The no-frames seed is a property list without a frames entry and with values of other types,
    // including a date that is no date. The binary seed is just the opening mark of a binary
    // property list with nothing after it.
    return {
        {"format-0", plist("<integer>0</integer>", format0)},
        {"format-1", plist("<integer>1</integer>", format12)},
        {"format-2", plist("<real>2</real>", format12)},
        {"format-3", plist("<string>3</string>", format3)},
        {"no-frames",
         "<plist><dict><key>maxParticles</key><integer>5</integer><key>list</key><array><date>x</date>"
         "<data>AAAA</data><false/></array></dict></plist>"},
        {"binary", "bplist00"},
    };
}

}  // namespace

// No regression inputs are made in code for this target, and the null pointer says so.
MOREKA_FUZZ_TARGET(atlas_plist, run, seeds, nullptr);
