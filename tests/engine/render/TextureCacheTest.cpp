#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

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

}  // namespace
