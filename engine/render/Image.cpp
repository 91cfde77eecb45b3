/*
 * Stores pictures as premultiplied 0xAARRGGBB words, row after row, and moves them to and from PNG
 * through libpng's simplified API. Loading premultiplies the decoded RGBA bytes; saving with alpha
 * divides it out again through straightRGBA, so translucent colours can change slightly on a round
 * trip. A load first empties the image, and a failed one leaves it empty.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Owns a libpng simplified-API control block; png_image_free is safe on a block never opened.
struct PngImage {
    png_image image;
    PngImage() {
        // libpng expects a zeroed control block with its version set before any read or write
        // begins.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    // A copy would share libpng's internal state, and both destructors would free it.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

// Straight RGBA bytes to premultiplied 0xAARRGGBB, rounding like cairo does ((c*a + 127) / 255).
uint32_t premultiply(const uint8_t* p) {
    const uint32_t a = p[3];
    if (a == 255) return 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    if (a == 0) return 0;
    // For example, colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
}

// Largest picture we accept from a file: guards the allocation against a hostile header.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

Image::Image(int width, int height) {
    if (width > 0 && height > 0) {
        _width = width;
        _height = height;
        // Widening before multiplying keeps a large width times height from overflowing int.
        _pixels.assign(size_t(width) * size_t(height), 0u);
    }
}

uint32_t Image::pixel(int x, int y) const {
    // Anything outside the picture reads as fully transparent.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    return _pixels[size_t(y) * size_t(_width) + size_t(x)];
}

void Image::straightRGBA(int x, int y, uint8_t rgba[4]) const {
    const uint32_t p = pixel(x, y);
    const uint32_t a = p >> 24;
    rgba[3] = uint8_t(a);
    // Zero alpha holds no colour to recover, and the division below would be by zero.
    if (a == 0) {
        rgba[0] = rgba[1] = rgba[2] = 0;
        return;
    }
    // Adding a / 2 rounds to nearest. Colour 100 at alpha 128 gives (25500 + 64) / 128 = 199, one
    // less than the 200 that premultiply would turn into 100. The cap handles words whose colour
    // exceeds their alpha.
    auto un = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    rgba[0] = un((p >> 16) & 0xff);
    rgba[1] = un((p >> 8) & 0xff);
    rgba[2] = un(p & 0xff);
}

void Image::clear(uint32_t premultipliedArgb) { std::fill(_pixels.begin(), _pixels.end(), premultipliedArgb); }

static bool finishRead(PngImage& png, int& width, int& height, std::vector<uint32_t>& pixels) {
    // The header's size is checked before anything is allocated from it; at the limit the RGBA
    // buffer alone takes 16384 x 16384 x 4 bytes, or 1 GiB.
    if (png.image.width == 0 || png.image.height == 0 || png.image.width > kMaxSide || png.image.height > kMaxSide) {
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer from the format. libpng
    // converts other colour types to it.
    png.image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, rgba.data(), 0, nullptr)) return false;
    width = int(png.image.width);
    height = int(png.image.height);
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = premultiply(&rgba[i * 4]);
    return true;
}

bool Image::loadPNG(const std::string& path) {
    *this = Image();
    PngImage png;
    if (!png_image_begin_read_from_file(&png.image, path.c_str())) return false;
    if (finishRead(png, _width, _height, _pixels)) return true;
    *this = Image();
    return false;
}

bool Image::loadPNGFromMemory(const std::vector<uint8_t>& bytes) {
    *this = Image();
    if (bytes.empty()) return false;
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) return false;
    if (finishRead(png, _width, _height, _pixels)) return true;
    *this = Image();
    return false;
}

Image Image::flippedVertically() const {
    Image out(_width, _height);
    for (int y = 0; y < _height; ++y) {
        // Row y comes from row height - 1 - y: with three rows, 0 and 2 trade places and 1 stays.
        // An empty picture skips the loop.
        std::copy_n(&_pixels[size_t(_height - 1 - y) * size_t(_width)], size_t(_width),
                    &out._pixels[size_t(y) * size_t(_width)]);
    }
    return out;
}

bool Image::savePNG(const std::string& path, bool withAlpha) const {
    if (empty()) return false;
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> bytes(size_t(_width) * size_t(_height) * size_t(channels));
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            uint8_t* out = &bytes[(size_t(y) * size_t(_width) + size_t(x)) * size_t(channels)];
            if (withAlpha) {
                straightRGBA(x, y, out);
            } else {
                // Without alpha the picture is what it looks like over black: the premultiplied colour.
                const uint32_t p = pixel(x, y);
                // The casts keep the low eight bits, which drops the higher channels left by each
                // shift.
                out[0] = uint8_t(p >> 16);
                out[1] = uint8_t(p >> 8);
                out[2] = uint8_t(p);
            }
        }
    }
    PngImage png;
    png.image.width = png_uint_32(_width);
    png.image.height = png_uint_32(_height);
    png.image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A row stride of zero tells libpng the rows are tightly packed, as the buffer above is.
    return png_image_write_to_file(&png.image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace engine
