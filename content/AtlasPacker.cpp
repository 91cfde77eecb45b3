/*
 * Trims pictures to their opaque boxes, lays the boxes out on shelves in one sheet, and writes the
 * PNG together with a list saying where each box went and how it sat in its picture. add()
 * collects pictures by name and pack() reads them without changing them. Boxes are placed from
 * tallest to shortest, with name order breaking ties, while drawing and the frame list follow name
 * order, so the layout does not depend on the order of the add() calls.
 */
#include "content/AtlasPacker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

// Clear pixels between boxes and along the sheet's edges, so smoothed sampling at a frame's border
// does not pick up its neighbour.
constexpr int kPadding = 2;

struct Placed {
    // Both pointers lead into the packer's map, so they hold only while it is unchanged.
    const std::string* name;
    const Canvas* picture;
    int trimX, trimY, w, h;  // opaque box inside the picture
    int atX = 0, atY = 0;    // top-left in the atlas
};

// Whole numbers without a decimal point, halves with one digit ("{-1.5,3}").
std::string num(double v) {
    char buffer[32];
    if (v == std::floor(v))
        std::snprintf(buffer, sizeof buffer, "%d", int(v));
    else
        std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Shelf packing into `width`; answers the height used.
int shelve(std::vector<Placed*>& order, int width) {
    int x = kPadding, y = kPadding, shelf = 0;
    for (Placed* p : order) {
        // In a width of 64, two boxes 30 wide and 20 high: the second would start at x = 34 and
        // need 66, so it moves to x = 2, y = 24. The second test stops a box that is first on its
        // shelf from opening another.
        if (x + p->w + kPadding > width && x > kPadding) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        p->atX = x;
        p->atY = y;
        x += p->w + kPadding;
        shelf = std::max(shelf, p->h);
    }
    return y + shelf + kPadding;
}

}  // namespace

void AtlasPacker::add(const std::string& frameName, Canvas&& picture) {
    // emplace() leaves an existing entry alone, so the old picture has to go first for the later
    // one to win.
    _pictures.erase(frameName);
    _pictures.emplace(frameName, std::move(picture));
}

Atlas AtlasPacker::pack(const std::string& imageName) const {
    std::vector<Placed> placed;
    long long area = 0;
    int widest = 1;
    for (const auto& [name, picture] : _pictures) {
        Placed p{&name, &picture, 0, 0, 0, 0};
        picture.opaqueBox(p.trimX, p.trimY, p.w, p.h);
        area += (long long)(p.w + kPadding) * (p.h + kPadding);
        widest = std::max(widest, p.w + 2 * kPadding);
        placed.push_back(p);
    }
    std::vector<Placed*> order;
    // Pointers are taken only once the vector is full, since growth would move its entries.
    // shelve() writes the positions through them, and the drawing loop reads them from `placed`.
    for (Placed& p : placed) order.push_back(&p);
    // Similar heights end up side by side, which wastes less of each shelf.
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) { return a->h > b->h; });

    // The width doubles until the widest box fits and a square sheet would hold the area plus 30
    // percent for gaps: an area of 5000 needs 6500, so 64 (4096) becomes 128. The height is
    // whatever the shelves use, not rounded to a power of two.
    int width = 64;
    while (width < widest || (long long)width * width < area * 1.3) width *= 2;
    const int height = std::max(1, shelve(order, width));

    Atlas atlas;
    atlas.width = width;
    atlas.height = height;
    Canvas sheet(width, height);
    cairo_t* cr = sheet.cr();
    cairo_identity_matrix(cr);
    std::string frames;
    for (const Placed& p : placed) {
        cairo_save(cr);
        cairo_rectangle(cr, p.atX, p.atY, p.w, p.h);
        cairo_clip(cr);
        // Shifts the whole picture so its box lands at the atlas position: trimX 10 and atX 2 give
        // -8. The clip keeps the rest of the picture off the neighbours.
        cairo_set_source_surface(cr, p.picture->surface(), p.atX - p.trimX, p.atY - p.trimY);
        cairo_paint(cr);
        cairo_restore(cr);

        const int W = p.picture->width(), H = p.picture->height();
        // Distance from the picture's centre to the box's centre, with y pointing up. In a 100 by
        // 100 picture, a 40 by 40 box at trimX 10, trimY 0 gives (-20, 30).
        const double offsetX = (p.trimX + p.w / 2.0) - W / 2.0;
        const double offsetY = H / 2.0 - (p.trimY + p.h / 2.0);
        frames += "    <key>" + escape(*p.name) + "</key>\n    <dict>\n";
        frames += "      <key>frame</key><string>{{" + num(p.atX) + "," + num(p.atY) + "},{" + num(p.w) + "," +
                  num(p.h) + "}}</string>\n";
        frames += "      <key>offset</key><string>{" + num(offsetX) + "," + num(offsetY) + "}</string>\n";
        frames += "      <key>rotated</key><false/>\n";
        frames += "      <key>sourceColorRect</key><string>{{" + num(p.trimX) + "," + num(p.trimY) + "},{" + num(p.w) +
                  "," + num(p.h) + "}}</string>\n";
        frames += "      <key>sourceSize</key><string>{" + num(W) + "," + num(H) + "}</string>\n    </dict>\n";
    }
    atlas.png = sheet.png();
    const std::string size = "{" + num(width) + "," + num(height) + "}";
    atlas.plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n"
        "  <dict>\n" +
        frames +
        "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
        "    <key>realTextureFileName</key><string>" +
        escape(imageName) + "</string>\n    <key>size</key><string>" + size +
        "</string>\n    <key>textureFileName</key><string>" + escape(imageName) +
        "</string>\n  </dict>\n</dict>\n</plist>\n";
    return atlas;
}

}  // namespace content
