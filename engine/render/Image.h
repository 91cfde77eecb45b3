#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A premultiplied ARGB32 pixel buffer (cairo's native layout, rows top to bottom).
class Image {
public:
    // File formats pictures are saved in.
    enum class Format { PNG };

    Image() = default;
    Image(int width, int height);  // transparent black
    bool empty() const { return _width <= 0 || _height <= 0; }
    int width() const { return _width; }
    int height() const { return _height; }
    int stride() const { return _width * 4; }
    uint32_t* data() { return _pixels.data(); }
    const uint32_t* data() const { return _pixels.data(); }
    // Pixel at (x, y) with y counted from the top row, premultiplied 0xAARRGGBB.
    uint32_t pixel(int x, int y) const;
    // Same pixel un-premultiplied, as straight RGBA bytes.
    void straightRGBA(int x, int y, uint8_t rgba[4]) const;
    void clear(uint32_t premultipliedArgb = 0);

    // PNG in straight alpha on disk. load answers false (and leaves the image empty) on failure.
    bool loadPNG(const std::string& path);
    bool loadPNGFromMemory(const std::vector<uint8_t>& bytes);
    bool savePNG(const std::string& path, bool withAlpha = true) const;
    // The same picture upside down (rows in reverse order).
    Image flippedVertically() const;

private:
    int _width = 0, _height = 0;
    std::vector<uint32_t> _pixels;
};

}  // namespace engine
