/*
 * Writes a small atlas PNG and property lists into a temporary directory, loads them through the
 * sprite frame cache and checks the frames that come out. The property lists are built from shared
 * frame fragments in formats 0, 2 and 3, so one picture can be described in several ways. Loading
 * goes by relative file name, which works because the fixture points the search path at that
 * directory. The frame and texture caches are process-wide singletons, so they are emptied after
 * each test, and inside loops that load the same names again.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

// Picture "arm" (3 wide, 2 high: top row A B C, bottom row D E F) trimmed at (2, 1) of a 5x4
// source and stored turned clockwise at (1, 1): rows (D A), (E B), (F C). "plain" is a 2x2 G
// block at (4, 4), untrimmed.
const uint32_t A = 0xff100000u, B = 0xff200000u, C = 0xff300000u, D = 0xff400000u, E = 0xff500000u, F = 0xff600000u,
               G = 0xff00ff00u;

// Pixels are indexed row by row from the top of the 8x8 image. The turned picture takes x 1..2 and
// y 1..3, a 2x3 footprint, although its frame is described as 3x2. The function has to return void
// because ASSERT_TRUE leaves it with a plain return.
void writeAtlas(const std::string& path) {
    Image image(8, 8);
    auto put = [&](int x, int y, uint32_t p) { image.data()[y * 8 + x] = p; };
    put(1, 1, D), put(2, 1, A), put(1, 2, E), put(2, 2, B), put(1, 3, F), put(2, 3, C);
    for (int y = 4; y < 6; ++y)
        for (int x = 4; x < 6; ++x) put(x, y, G);
    ASSERT_TRUE(image.savePNG(path));
}

// Wraps frame entries in a complete document with its metadata. An empty texture name leaves the
// textureFileName key out altogether, which is how the tests reach the lookup by plist name. Text
// is inserted without XML escaping, so callers pass names free of characters such as & and <.
std::string plist(int format, const std::string& frames, const std::string& textureName) {
    std::string meta = "<key>format</key><integer>" + std::to_string(format) + "</integer>";
    if (!textureName.empty()) meta += "<key>textureFileName</key><string>" + textureName + "</string>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict>" + meta + "</dict></dict></plist>";
}

// The frame size is the upright 3x2, not the 2x3 footprint in the atlas. The offset runs from the
// centre of the source to the centre of the trimmed part: horizontally 2 + 3/2 - 5/2 = 1,
// vertically 1 + 2/2 - 4/2 = 0, hence {1,0}.
const char* kFormat2 =
    "<key>arm.png</key><dict><key>frame</key><string>{{1,1},{3,2}}</string><key>offset</key><string>{1,0}</string>"
    "<key>rotated</key><true/><key>sourceSize</key><string>{5,4}</string></dict>"
    "<key>plain.png</key><dict><key>frame</key><string>{{4,4},{2,2}}</string><key>offset</key><string>{0,0}</string>"
    "<key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict>";

// Format 3 with spaces in the brace strings, the footprint as the textureRect size (ignored:
// spriteSize counts) and an alias.
const char* kFormat3 =
    "<key>arm.png</key><dict><key>aliases</key><array><string>arm-alias</string></array>"
    "<key>spriteOffset</key><string>{1, 0}</string><key>spriteSize</key><string>{3, 2}</string>"
    "<key>spriteSourceSize</key><string>{5, 4}</string><key>textureRect</key><string>{{1, 1}, {2, 3}}</string>"
    "<key>textureRotated</key><true/></dict>"
    "<key>plain.png</key><dict><key>aliases</key><array/><key>spriteOffset</key><string>{0,0}</string>"
    "<key>spriteSize</key><string>{2,2}</string><key>spriteSourceSize</key><string>{2,2}</string>"
    "<key>textureRect</key><string>{{4,4},{2,2}}</string><key>textureRotated</key><false/></dict>";

// Reuses the name arm.png but points at the G block at (4, 4), so the rectangle of a loaded frame
// tells which property list supplied it. The negative originalHeight is deliberate and is expected
// to come out as 2.
const char* kFormat0 =
    "<key>arm.png</key><dict><key>x</key><integer>4</integer><key>y</key><integer>4</integer>"
    "<key>width</key><integer>2</integer><key>height</key><integer>2</integer><key>offsetX</key><real>0</real>"
    "<key>offsetY</key><real>0</real><key>originalWidth</key><integer>2</integer>"
    "<key>originalHeight</key><integer>-2</integer></dict>";

}  // namespace

// Gives each test its own directory holding atlas.png, and undoes the changes to the shared
// singletons afterwards. The directory is a member, so it outlives TearDown.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeAtlas(dir.path() + "atlas.png");
        FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setSearchPaths({});
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be loaded at once. Writing an existing name replaces its content, which the loops rely
    // on.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.path() + name) << text; }
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    testsupport::TempDir dir;
};

TEST_F(SpriteFrameCacheTest, RotatedFramesOfFormatsTwoAndThreeDrawUpright) {
    struct Case {
        const char* name;
        int format;
        const char* frames;
    } cases[] = {{"format 2", 2, kFormat2}, {"format 3", 3, kFormat3}};
    // Both formats describe the same two pictures, so a single set of expectations serves for
    // both.
    for (const Case& c : cases) {
        write("atlas.plist", plist(c.format, c.frames, "atlas.png"));
        ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist")) << c.name;
        SpriteFrame* arm = cache()->getSpriteFrameByName("arm.png");
        ASSERT_NE(arm, nullptr) << c.name;
        EXPECT_TRUE(arm->isRotated()) << c.name;
        EXPECT_EQ(arm->getRect(), Rect(1, 1, 3, 2)) << c.name;
        EXPECT_EQ(arm->getOffset(), Vec2(1, 0)) << c.name;
        EXPECT_EQ(arm->getOriginalSize(), Size(5, 4)) << c.name;

        Sprite* s = Sprite::createWithSpriteFrameName("arm.png");
        ASSERT_NE(s, nullptr);
        // Turns off smoothing so that drawn pixels can be compared exactly with the atlas colours.
        s->getTexture()->setAliasTexParameters();
        EXPECT_EQ(s->getContentSize(), Size(5, 4)) << c.name;
        // Puts the bottom-left corner of the untrimmed 5x4 box at the node's origin, so the
        // coordinates below are measured within that box.
        s->setAnchorPoint(Vec2::ZERO);
        Image out = drawNode(s, 5, 4);
        // The trim's bottom-left sits at (2, 1) of the 5x4 box; its top row is y = 2.
        const uint32_t top[3] = {A, B, C}, bottom[3] = {D, E, F};
        for (int x = 0; x < 3; ++x) {
            // The half steps hit pixel centres: x = 0 reads (2.5, 2.5), which must be A, and x = 2
            // reads (4.5, 2.5), which must be C.
            EXPECT_EQ(at(out, 2.5f + x, 2.5f), top[x]) << c.name << " top " << x;
            EXPECT_EQ(at(out, 2.5f + x, 1.5f), bottom[x]) << c.name << " bottom " << x;
        }
        // These three points lie just left of, below and above the trimmed part. They are inside
        // the content size but must stay transparent.
        EXPECT_EQ(at(out, 1.5f, 1.5f), 0u) << c.name;
        EXPECT_EQ(at(out, 2.5f, 0.5f), 0u) << c.name;
        EXPECT_EQ(at(out, 2.5f, 3.5f), 0u) << c.name;

        SpriteFrame* plain = cache()->getSpriteFrameByName("plain.png");
        ASSERT_NE(plain, nullptr);
        EXPECT_FALSE(plain->isRotated());
        EXPECT_EQ(plain->getRect(), Rect(4, 4, 2, 2));
        // Without this the next format would meet names already in the cache, and the first loaded
        // frame wins, so its own data would go untested.
        cache()->removeSpriteFrames();
    }
    write("atlas.plist", plist(3, kFormat3, "atlas.png"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    // An alias resolves to the very same frame object, not to an equal copy.
    EXPECT_EQ(cache()->getSpriteFrameByName("arm-alias"), cache()->getSpriteFrameByName("arm.png"));
}

TEST_F(SpriteFrameCacheTest, TextureComesFromTheArgumentTheMetadataOrThePlistName) {
    // No textureFileName: the plist name with .png.
    write("atlas.plist", plist(2, kFormat2, ""));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas.plist"));
    // A width of 8 identifies atlas.png, the name derived from atlas.plist.
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png")->getTexture()->getPixelsWide(), 8);
    cache()->removeSpriteFrames();

    // An explicit texture wins over what the plist names.
    Image other(16, 16);
    ASSERT_TRUE(other.savePNG(dir.path() + "other.png"));
    write("named.plist", plist(2, kFormat2, "missing.png"));
    // The named texture does not exist, so the load fails. That failure must not block the next
    // call, which loads the same plist with an explicit texture.
    EXPECT_FALSE(cache()->addSpriteFramesWithFile("named.plist"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("named.plist", "other.png"));
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png")->getTexture(),
              TextureCache::getInstance()->getTextureForKey("other.png"));
    EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded("named.plist"));
    // Removal goes by plist name and has to clear both the frames and the record that the file was
    // loaded.
    cache()->removeSpriteFramesFromFile("named.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), nullptr);
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("named.plist"));
}

TEST_F(SpriteFrameCacheTest, FirstLoadedAtlasWinsForADuplicateName) {
    write("two.plist", plist(2, kFormat2, "atlas.png"));
    write("zero.plist", plist(0, kFormat0, "atlas.png"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("zero.plist"));
    SpriteFrame* first = cache()->getSpriteFrameByName("arm.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRect(), Rect(4, 4, 2, 2));
    EXPECT_EQ(first->getOriginalSize(), Size(2, 2));  // negative height taken as its size
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("two.plist"));
    // The pointer is unchanged, so the second load neither replaced nor rebuilt the frame. It
    // still adds plain.png, a name the first atlas lacked.
    EXPECT_EQ(cache()->getSpriteFrameByName("arm.png"), first);
    EXPECT_NE(cache()->getSpriteFrameByName("plain.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, BadFilesAddNothingAndSayWhy) {
    // One capture collects the messages of the whole test, so each expected text has to be
    // specific enough to belong to its own case.
    testsupport::LogCapture logs;
    struct Case {
        const char* file;
        std::string text;
        const char* logged;
    } cases[] = {
        {"notxml.plist", "{ not xml", "cannot read notxml.plist"},
        {"particles.plist", "<plist><dict><key>maxParticles</key><integer>5</integer></dict></plist>",
         "particles.plist has no frames"},
        {"future.plist", plist(7, kFormat2, "atlas.png"), "unsupported format 7"},
    };
    for (const Case& c : cases) {
        write(c.file, c.text);
        EXPECT_FALSE(cache()->addSpriteFramesWithFile(c.file)) << c.file;
        EXPECT_TRUE(logs.contains(c.logged)) << c.file;
    }
    EXPECT_FALSE(cache()->addSpriteFramesWithFile("absent.plist"));
    EXPECT_TRUE(logs.contains("cannot find absent.plist"));
    // Checked after all four failed loads, so no partial result of any of them may remain.
    EXPECT_EQ(cache()->size(), 0u);

    // A malformed rectangle skips that frame only.
    write("broken.plist", plist(2,
                                "<key>bad.png</key><dict><key>frame</key><string>{{1,1},{3}}</string><key>offset</key>"
                                "<string>{0,0}</string><key>sourceSize</key><string>{3,2}</string></dict>" +
                                    std::string(kFormat2),
                                "atlas.png"));
    // The size {3} has one number instead of two, so bad.png is dropped, yet the load counts as a
    // success because the other frames are usable.
    EXPECT_TRUE(cache()->addSpriteFramesWithFile("broken.plist"));
    EXPECT_EQ(cache()->getSpriteFrameByName("bad.png"), nullptr);
    EXPECT_NE(cache()->getSpriteFrameByName("arm.png"), nullptr);
    EXPECT_TRUE(logs.contains("frame bad.png skipped"));
}

// Both property lists hold identical frames and differ only in texture, so the texture pointer
// shows which atlas a prefixed name leads to.
TEST_F(SpriteFrameCacheTest, PrefixedAtlasesWithTheSameFrameNamesStayApart) {
    Image other(8, 8);
    for (int i = 0; i < 64; ++i) other.data()[i] = 0xff0000ffu;
    ASSERT_TRUE(other.savePNG(dir.path() + "other.png"));
    write("one.plist", plist(3, kFormat3, "atlas.png"));
    write("two.plist", plist(3, kFormat3, "other.png"));

    ASSERT_TRUE(cache()->addSpriteFramesWithPrefix("one.plist", "atlas.png", "pkg1/"));
    ASSERT_TRUE(cache()->addSpriteFramesWithPrefix("two.plist", "other.png", "pkg2/"));

    // With a prefix the frame is registered under the prefixed name alone, and the bare name stays
    // unknown.
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), nullptr);
    SpriteFrame* one = cache()->getSpriteFrameByName("pkg1/plain.png");
    SpriteFrame* two = cache()->getSpriteFrameByName("pkg2/plain.png");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->getTexture(), TextureCache::getInstance()->getTextureForKey("atlas.png"));
    EXPECT_EQ(two->getTexture(), TextureCache::getInstance()->getTextureForKey("other.png"));
    // Aliases take the prefix too.
    EXPECT_EQ(cache()->getSpriteFrameByName("pkg2/arm-alias"), cache()->getSpriteFrameByName("pkg2/arm.png"));
    EXPECT_EQ(cache()->getSpriteFrameByName("arm-alias"), nullptr);

    // Removing by file takes exactly that atlas's prefixed frames.
    cache()->removeSpriteFramesFromFile("two.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("pkg2/plain.png"), nullptr);
    // Comparing with the earlier pointer shows that the other atlas's frame was left in place, not
    // removed and loaded again.
    EXPECT_EQ(cache()->getSpriteFrameByName("pkg1/plain.png"), one);

    // one.plist is already loaded under pkg1/, but a new prefix with a missing texture must still
    // fail and register nothing.
    EXPECT_FALSE(cache()->addSpriteFramesWithPrefix("one.plist", "missing.png", "pkg3/"));
    EXPECT_EQ(cache()->getSpriteFrameByName("pkg3/plain.png"), nullptr);
}

// A "format" no int can hold was cast before its range check; it now reads as absent (format
// 0), with one line.
TEST_F(SpriteFrameCacheTest, FormatOutOfTheIntRangeReadsAsAbsent) {
    // The frames are in format 0, so they load properly only if the bad value is treated as
    // absent.
    const std::string withFormat0Frames = plist(0, kFormat0, "atlas.png");
    struct Case {
        const char* element;
        const char* logged;
    } cases[] = {
        {"<integer>10000000000</integer>", "format.plist has format 1e+10 out of range, read as absent"},
        {"<real>-1e302</real>", "format.plist has format -1e+302 out of range, read as absent"},
        {"<real>2.1e19</real>", "format.plist has format 2.1e+19 out of range, read as absent"},
        {"<string>nan</string>", "format.plist has format nan out of range, read as absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::string text = withFormat0Frames;
        const std::string from = "<integer>0</integer>";
        // find takes the first match, and frames come before metadata. It still hits the format
        // value because no integer in the frame entry is 0; its zero offsets are <real> elements.
        // Adding an <integer>0</integer> to kFormat0 would break this.
        text.replace(text.find(from), from.size(), c.element);
        write("format.plist", text);
        // Created anew for each case, so the count of one line below covers this load alone.
        testsupport::LogCapture logs;
        ASSERT_TRUE(cache()->addSpriteFramesWithFile("format.plist"));
        ASSERT_NE(cache()->getSpriteFrameByName("arm.png"), nullptr);
        EXPECT_EQ(cache()->getSpriteFrameByName("arm.png")->getRect(), Rect(4, 4, 2, 2));
        EXPECT_EQ(logs.lines().size(), 1u);
        EXPECT_TRUE(logs.contains(c.logged));
        // Empties the cache so that the next case has to read the rewritten file instead of
        // finding arm.png left over from this one.
        cache()->removeSpriteFrames();
    }
}
