// PNG decoding of downloaded pictures: a picture within the engine's size limit, or nothing.
#include <png.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

fuzz::Outcome run(const uint8_t* data, size_t size) {
    engine::Image image;
    const bool loaded = image.loadPNGFromMemory(std::vector<uint8_t>(data, data + size));
    // Holds both ways: a load that fails must leave the image empty, one that succeeds must leave
    // it filled.
    fuzz::require(loaded != image.empty(), "a picture exactly when decoded");
    if (loaded) {
        // The size is checked before the far corner is read; for a 3x2 picture that is pixel (2,
        // 1), the last one in it.
        fuzz::require(image.width() <= 16384 && image.height() <= 16384, "within the size limit");
        (void)image.pixel(image.width() - 1, image.height() - 1);
    }
    return loaded ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

// A picture of every layout libpng's simplified writer makes: grey, grey and alpha, colour,
// colour and alpha, 16-bit, and with a palette.
std::string encoded(png_uint_32 format, png_uint_32 width, png_uint_32 height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    // The size macro reads format, width and height, so these are set first: linear RGBA at 2x2
    // takes 2 * 2 * 4 channels * 2 bytes = 32.
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = png_byte(i * 37 + 11);
    std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    for (size_t i = 0; i < colormap.size(); ++i) colormap[i] = png_byte(i * 13);
    png_alloc_size_t bytes = 0;
    // With no memory given, libpng only puts the needed size in bytes, which the second call then
    // takes as its capacity. A row stride of 0 means rows packed without gaps.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels.data(), 0, colormap.data())) return "";
    std::string out(bytes, '\0');
    if (!png_image_write_to_memory(&image, &out[0], &bytes, 0, pixels.data(), 0, colormap.data())) return "";
    // The writing call sets bytes to the count it wrote, so the string ends where the PNG does.
    out.resize(bytes);
    return out;
}

std::vector<fuzz::Sample> seeds() {
    std::vector<fuzz::Sample> out = {
        {"gray-3x2", encoded(PNG_FORMAT_GRAY, 3, 2)},
        {"gray-alpha-4x4", encoded(PNG_FORMAT_GA, 4, 4)},
        {"rgb-5x3", encoded(PNG_FORMAT_RGB, 5, 3)},
        {"rgba-8x8", encoded(PNG_FORMAT_RGBA, 8, 8)},
        {"rgba-16bit-2x2", encoded(PNG_FORMAT_LINEAR_RGB_ALPHA, 2, 2)},
        {"palette-6x6", encoded(PNG_FORMAT_RGB_COLORMAP, 6, 6)},
        {"rgba-1x1", encoded(PNG_FORMAT_RGBA, 1, 1)},
    };
    return out;
}

}  // namespace

MOREKA_FUZZ_TARGET(png, run, seeds, nullptr);
