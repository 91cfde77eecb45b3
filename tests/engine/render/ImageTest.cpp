/*
 * Checks the pixel buffer and its PNG reading and writing on tiny images with known values. Pixels
 * are 0xAARRGGBB with the colour already multiplied by alpha, and rows count from the top. The
 * file tests write into a temporary folder, load the result into a second image and compare, so
 * saving and loading are tested together.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/render/Image.h"
#include "tests/support/TestSupport.h"

using engine::Image;

namespace {

// Writes straight into the buffer without a range check, so x and y must lie inside the image.
void put(Image& image, int x, int y, uint32_t argb) { image.data()[y * image.width() + x] = argb; }

// Answers an empty vector when the file cannot be opened.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ImageTest, NewImageIsTransparentAndOutOfRangeReadsAreZero) {
    Image image(3, 2);
    EXPECT_FALSE(image.empty());
    // In bytes: 3 pixels of 4 bytes.
    EXPECT_EQ(image.stride(), 12);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, y), 0u);
    put(image, 2, 1, 0xff112233u);
    EXPECT_EQ(image.pixel(2, 1), 0xff112233u);
    EXPECT_EQ(image.pixel(3, 1), 0u);
    EXPECT_EQ(image.pixel(-1, 0), 0u);
    EXPECT_TRUE(Image(0, 5).empty());
}

// Each channel is divided by alpha and rounded: 0x80 * 255 / 0x80 = 255, and 0x20 * 255 / 0x40 =
// 127.5 becomes 128. Alpha 0 has nothing to divide by and gives zeros.
TEST(ImageTest, StraightRGBAUndoesPremultiplication) {
    Image image(1, 1);
    struct Case {
        uint32_t premultiplied;
        uint8_t r, g, b, a;
    } cases[] = {
        {0xff336699u, 0x33, 0x66, 0x99, 255},
        {0x80800000u, 255, 0, 0, 128},
        {0x40202020u, 128, 128, 128, 64},
        {0x00000000u, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        image.clear(c.premultiplied);
        uint8_t rgba[4];
        image.straightRGBA(0, 0, rgba);
        EXPECT_EQ(rgba[0], c.r) << std::hex << c.premultiplied;
        EXPECT_EQ(rgba[1], c.g) << std::hex << c.premultiplied;
        EXPECT_EQ(rgba[2], c.b) << std::hex << c.premultiplied;
        EXPECT_EQ(rgba[3], c.a) << std::hex << c.premultiplied;
    }
}

TEST(ImageTest, PngRoundTripKeepsPremultipliedPixelsAndSize) {
    testsupport::TempDir dir;
    Image image(4, 3);
    put(image, 0, 0, 0xffff0000u);  // opaque red, top-left
    // Shows that the colour is multiplied again on loading: without that, green would come back as
    // 0xff.
    put(image, 3, 0, 0x80008000u);  // half-transparent green
    put(image, 1, 2, 0xff0000ffu);  // opaque blue, bottom row
    const std::string path = dir.path() + "round.png";
    ASSERT_TRUE(image.savePNG(path));

    Image back;
    ASSERT_TRUE(back.loadPNG(path));
    ASSERT_EQ(back.width(), 4);
    ASSERT_EQ(back.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;

    Image fromMemory;
    ASSERT_TRUE(fromMemory.loadPNGFromMemory(readFile(path)));
    EXPECT_EQ(fromMemory.pixel(3, 0), 0x80008000u);
}

TEST(ImageTest, SavingWithoutAlphaWritesTheColourOverBlack) {
    testsupport::TempDir dir;
    Image image(2, 1);
    put(image, 0, 0, 0x80800000u);
    const std::string path = dir.path() + "rgb.png";
    ASSERT_TRUE(image.savePNG(path, false));
    Image back;
    ASSERT_TRUE(back.loadPNG(path));
    // Premultiplied red 0x80 is already the colour over black, so it stays and only alpha becomes
    // 0xff. The untouched transparent pixel turns opaque black.
    EXPECT_EQ(back.pixel(0, 0), 0xff800000u);
    EXPECT_EQ(back.pixel(1, 0), 0xff000000u);
}

TEST(ImageTest, BadInputLeavesTheImageEmpty) {
    testsupport::TempDir dir;
    const std::string notPng = dir.path() + "text.png";
    std::ofstream(notPng) << "this is not a picture";
    Image pngBytes(2, 2);
    ASSERT_TRUE(pngBytes.savePNG(dir.path() + "ok.png"));
    std::vector<uint8_t> truncated = readFile(dir.path() + "ok.png");
    // Half the file still begins with a valid PNG signature, so the failure has to be noticed
    // later in the data.
    truncated.resize(truncated.size() / 2);

    Image image(5, 5);
    EXPECT_FALSE(image.loadPNG(dir.path() + "missing.png"));
    EXPECT_TRUE(image.empty());
    // Filled again so that the next check shows the failed load emptying it, not the one before.
    image = Image(5, 5);
    EXPECT_FALSE(image.loadPNG(notPng));
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(image.loadPNGFromMemory({}));
    EXPECT_FALSE(image.loadPNGFromMemory(truncated));
    EXPECT_TRUE(image.empty());
    // An image without pixels is refused even though the folder is writable; the next line has
    // pixels but no folder to write to.
    EXPECT_FALSE(Image().savePNG(dir.path() + "empty.png"));
    EXPECT_FALSE(Image(1, 1).savePNG(dir.path() + "no/such/folder/x.png"));
}
