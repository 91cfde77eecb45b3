/*
 * Measures how far a picture lies from a reference of the same scene and judges whether that is
 * close enough. The mask of edge pixels is built from the reference alone; one pass over the
 * pixels then counts differences twice, for the whole picture and for the part off the edges. The
 * verdict reads just the off-edge counts, so the comparison has to run first. The text and the
 * saved pictures are for a person and decide nothing.
 */
#include "tests/render/PixelCompare.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace rendercompare {

namespace {

// Takes the largest difference of the four bytes, so the channel order is irrelevant: 0xff102030
// against 0xff142830 gives 8. The bytes become int before the subtraction, which would wrap around
// in unsigned arithmetic.
int channelDiff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return worst;
}

// Pixels of the reference next to a sharp change (see withinTolerance).
std::vector<bool> edgesOf(const engine::Image& image) {
    const int w = image.width(), h = image.height();
    std::vector<bool> edge(size_t(w) * size_t(h), false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = image.pixel(x, y);
            // The break below leaves only the inner loop; the test of the mask here ends the outer
            // one.
            for (int dy = -1; dy <= 1 && !edge[size_t(y) * w + x]; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    // Both sides of a step see each other, so both are marked: a step between
                    // columns 9 and 10 marks 9 and 10, and the widening below adds 8 and 11.
                    if (channelDiff(p, image.pixel(nx, ny)) > 48) {
                        edge[size_t(y) * w + x] = true;
                        break;
                    }
                }
            }
        }
    }
    // An edge covered in part spreads over two pixels when it runs askew: one pixel more.
    std::vector<bool> wide = edge;
    // Reads `edge` and writes `wide`: with a single mask, fresh marks would be widened again and
    // run on across the picture.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (edge[size_t(y) * w + x])
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h) wide[size_t(ny) * w + nx] = true;
                    }
    return wide;
}

}  // namespace

PixelDiff comparePictures(const engine::Image& reference, const engine::Image& other) {
    PixelDiff diff;
    // Nothing can be compared pixel by pixel here, so the counts are set to fail the default
    // allowance of 0.
    if (reference.width() != other.width() || reference.height() != other.height()) {
        diff.pixels = 1, diff.beyond32 = diff.beyond32Inside = 1, diff.worst = 255;
        return diff;
    }
    const std::vector<bool> edge = edgesOf(reference);
    const int w = reference.width();
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const int d = channelDiff(reference.pixel(x, y), other.pixel(x, y));
            const bool onEdge = edge[size_t(y) * w + x];
            ++diff.pixels;
            if (d <= 4) ++diff.within4;
            if (!onEdge) ++diff.inside, diff.within4Inside += d <= 4;
            if (d > 32) {
                ++diff.beyond32;
                if (!onEdge) ++diff.beyond32Inside;
            }
            // The strict comparison keeps the first of several equally bad pixels in row order;
            // identical pictures leave the position at (-1, -1).
            if (d > diff.worst) diff.worst = d, diff.worstX = x, diff.worstY = y;
        }
    }
    return diff;
}

bool withinTolerance(const PixelDiff& diff, int beyond32InsideAllowed) {
    // Of 1000 pixels off the edges, 995 within 4 levels pass and 994 do not.
    return diff.within4InsideShare() >= 0.995 && diff.beyond32Inside <= beyond32InsideAllowed;
}

std::string describe(const PixelDiff& diff) {
    char text[240];
    snprintf(text, sizeof text,
             "%.3f %% within 4 levels (%.3f %% of the %.1f %% of pixels away from edges), %d beyond 32 (%d away from "
             "edges), worst %d at (%d, %d)",
             100 * diff.within4Share(), 100 * diff.within4InsideShare(),
             diff.pixels ? 100.0 * diff.inside / diff.pixels : 0.0, diff.beyond32, diff.beyond32Inside, diff.worst,
             diff.worstX, diff.worstY);
    return text;
}

void savePictures(const std::string& name, const engine::Image& reference, const engine::Image& other) {
    const char* dir = std::getenv("MOREKA_RENDER_COMPARE_DIR");
    const std::string folder =
        dir && *dir ? std::string(dir) + "/" : std::string(MOREKA_BINARY_DIR) + "/render-compare/";
    mkdir(folder.c_str(), 0755);
    reference.savePNG(folder + name + "-cairo.png");
    other.savePNG(folder + name + "-gles.png");
    // Both pictures are already saved, so a size mismatch can still be looked at; only the
    // difference needs equal sizes.
    if (reference.width() != other.width() || reference.height() != other.height()) return;
    engine::Image amplified(reference.width(), reference.height());
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const uint32_t a = reference.pixel(x, y), b = other.pixel(x, y);
            uint32_t out = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Times 8, a difference of 31 gives 248, and from 32 on the channel stays at 255.
                const int d = std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
                out |= uint32_t(std::min(255, d * 8)) << shift;
            }
            // An alpha difference shows in all three channels' floor.
            const int da = std::min(255, 8 * std::abs(int(a >> 24) - int(b >> 24)));
            for (int shift = 0; shift < 24; shift += 8)
                out |= uint32_t(std::max(int((out >> shift) & 0xff), da)) << shift;
            amplified.data()[size_t(y) * reference.width() + x] = out;
        }
    }
    amplified.savePNG(folder + name + "-diff.png");
}

}  // namespace rendercompare
