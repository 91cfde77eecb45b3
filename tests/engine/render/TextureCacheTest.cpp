#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

class TextureCacheTest : public testing::Test {
protected:
    void SetUp() override {
        AutoreleasePool::getInstance()->clear();
        _start = cache()->getLiveTextureBytes();
    }
    void TearDown() override {
        TextureCache::destroyInstance();
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(cache()->getLiveTextureBytes(), _start) << "texture bytes still counted";
    }
    static TextureCache* cache() { return TextureCache::getInstance(); }
    // Bytes counted since the test began.
    size_t counted() const { return cache()->getLiveTextureBytes() - _start; }

private:
    size_t _start = 0;
};

TEST_F(TextureCacheTest, LiveBytesFollowLevelsTintsAndReplacedPixels) {
    Texture2D* texture = Texture2D::create(Image(10, 20));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(counted(), 10u * 20 * 4);

    // Levels 10x20, 5x10, 2x5, 1x2, 1x1.
    texture->generateMipmap();
    const size_t mipmapped = (200 + 50 + 10 + 2 + 1) * 4;
    EXPECT_EQ(counted(), mipmapped);
    EXPECT_EQ(texture->getByteCount(), mipmapped);

    // One tinted copy of level 0 is cached; another tint replaces it, white needs none.
    ASSERT_NE(texture->nativeTintedSurface(Color3B(255, 0, 0)), nullptr);
    EXPECT_EQ(counted(), mipmapped + 800);
    texture->nativeTintedSurface(Color3B(0, 255, 0));
    texture->nativeTintedSurface(Color3B::WHITE);
    EXPECT_EQ(counted(), mipmapped + 800);

    // A tinted region counts the texels it tinted, never more than the picture.
    ASSERT_NE(texture->nativeTintedRegion(Color3B(0, 0, 255), 2, 2, 3, 3), nullptr);
    EXPECT_GT(counted(), mipmapped + 800);
    EXPECT_LE(counted(), mipmapped + 800 + 800);

    // Drawing into level 0 drops the mipmaps and the tints.
    ASSERT_NE(texture->editImage(), nullptr);
    EXPECT_EQ(counted(), 800u);
    // New pixels replace the old ones.
    ASSERT_TRUE(texture->initWithImage(Image(4, 4)));
    EXPECT_EQ(counted(), 64u);
    EXPECT_FALSE(texture->initWithImage(Image()));
    EXPECT_EQ(counted(), 64u);

    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(counted(), 0u);
}

TEST_F(TextureCacheTest, CachedTexturesCountUntilTheLastOwnerLetsGo) {
    Texture2D* kept = cache()->addImage(Image(8, 8), "kept");
    Texture2D* dropped = cache()->addImage(Image(16, 16), "dropped");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dropped, nullptr);
    // Asking again for a cached key makes no second copy.
    EXPECT_EQ(cache()->addImage(Image(16, 16), "dropped"), dropped);
    EXPECT_EQ(counted(), (64u + 256u) * 4);

    kept->retain();  // a sprite still showing it
    cache()->removeAllTextures();
    EXPECT_EQ(counted(), 64u * 4);
    kept->release();
    EXPECT_EQ(counted(), 0u);
}

// A relative name is searched once per version of the search paths: the next asks find its
// texture without searching, a change of the search paths or a removed texture searches again.
TEST_F(TextureCacheTest, RelativeNamesFollowTheSearchPaths) {
    testsupport::TempDir first, second;
    ASSERT_TRUE(Image(4, 4).savePNG(first.path() + "/pic.png"));
    ASSERT_TRUE(Image(6, 2).savePNG(second.path() + "/pic.png"));
    FileUtils* files = FileUtils::getInstance();
    struct Restore {
        std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
        ~Restore() { FileUtils::getInstance()->setSearchPaths(paths); }
    } restore;

    files->setSearchPaths({first.path()});
    Texture2D* a = cache()->addImage("pic.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 4);
    EXPECT_EQ(cache()->addImage("pic.png"), a);
    EXPECT_EQ(cache()->addImage(files->fullPathForFilename("pic.png")), a) << "the full path finds the same texture";

    // The second folder now comes first: the name is the second folder's picture.
    files->setSearchPaths({second.path(), first.path()});
    Texture2D* b = cache()->addImage("pic.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPixelsWide(), 6);
    EXPECT_EQ(cache()->addImage("pic.png"), b);

    // Removed, the name loads the file afresh (here rewritten in between).
    ASSERT_TRUE(Image(3, 3).savePNG(second.path() + "/pic.png"));
    cache()->removeTexture(b);
    Texture2D* c = cache()->addImage("pic.png");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getPixelsWide(), 3);
    cache()->removeTextureForKey("pic.png");
    ASSERT_TRUE(Image(5, 5).savePNG(second.path() + "/pic.png"));
    Texture2D* d = cache()->addImage("pic.png");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getPixelsWide(), 5);

    // Unused textures go with their names; a name that never loaded is not remembered.
    cache()->removeUnusedTextures();
    ASSERT_TRUE(Image(7, 7).savePNG(second.path() + "/pic.png"));
    Texture2D* e = cache()->addImage("pic.png");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getPixelsWide(), 7);
    EXPECT_EQ(cache()->addImage("absent.png"), nullptr);
    ASSERT_TRUE(Image(2, 2).savePNG(first.path() + "/absent.png"));
    Texture2D* late = cache()->addImage("absent.png");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getPixelsWide(), 2);
}

}  // namespace
