/*
 * Draws the icons, badges and backgrounds in a space whose origin is the picture's middle and
 * whose y axis points up. Dress icons gather pictures as pieces at the bones' rest positions, and
 * composeInto() then measures, centres and scales them together. Backgrounds, and the icons that
 * stand for them, come from landscape() instead. A type icon is a tile with a smaller drawing on
 * top, for most types a dress icon made from a sample entry. Finished pictures are stored top row
 * first, so painting one into another needs a vertical flip.
 */
#include "content/IconArt.h"

#include <algorithm>
#include <cmath>

#include "content/AvatarModel.h"

namespace content {

namespace {

// Rest position of a bone in the avatar's space (no bone of the skeleton turns at rest).
void restPosition(const std::string& bone, double& x, double& y) {
    x = y = 0;
    // Each bone's offset is relative to its parent, so the sum up the chain gives the position;
    // the walk ends at the first name the model does not know.
    for (const AvatarBone* b = AvatarModel::bone(bone); b; b = AvatarModel::bone(b->parent)) {
        x += b->x;
        y += b->y;
    }
}

struct Piece {
    Canvas picture;
    double x, y;  // where the picture's middle sits, avatar space
};

// Draws the pieces scaled to fit a square of `size` with a margin, y up.
void composeInto(Canvas& icon, std::vector<Piece>& pieces, double size) {
    // Starting far outside on the wrong sides lets the first piece set all four limits.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (Piece& p : pieces) {
        int bx, by, bw, bh;
        p.picture.opaqueBox(bx, by, bw, bh);
        // Only the opaque part counts, so transparent borders do not shrink the icon. A 100 x 80
        // picture at (10, 20) whose opaque box starts at (5, 10) has left = 10 - 50 + 5 = -35 and
        // top = 20 + 40 - 10 = 50.
        const double left = p.x - p.picture.width() / 2.0 + bx, top = p.y + p.picture.height() / 2.0 - by;
        minX = std::min(minX, left);
        maxX = std::max(maxX, left + bw);
        maxY = std::max(maxY, top);
        minY = std::min(minY, top - bh);
    }
    // The longer side fills 78% of the square: at size 120 that is 93.6, so a drawing 200 wide
    // gets scale 0.468. One 40 wide would get 2.34 and is held at 1.6, which keeps small pictures
    // from being blown up.
    const double scale = std::min(1.6, (size * 0.78) / std::max(maxX - minX, maxY - minY));
    cairo_t* cr = icon.cr();
    for (Piece& p : pieces) {
        cairo_save(cr);
        cairo_scale(cr, scale, scale);
        // Coming after the scale, this shift is in avatar units; it puts the middle of the common
        // box on the icon's origin while the pieces keep their places relative to each other.
        cairo_translate(cr, p.x - (minX + maxX) / 2, p.y - (minY + maxY) / 2);
        // Canvas pictures are stored top row first; undo the y-up flip of the icon's space.
        cairo_scale(cr, 1, -1);
        cairo_set_source_surface(cr, p.picture.surface(), -p.picture.width() / 2.0, -p.picture.height() / 2.0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

void tile(Canvas& c, unsigned colour) {
    // The half side is taken from the width alone, so the canvas must be square. At 84 the tile
    // runs from -39 to 39, leaving 3 units around it.
    const double h = c.width() / 2.0;
    c.roundedRect(-h + 3, -h + 3, 2 * h - 6, 2 * h - 6, 14);
    c.fillAndOutline(colour, 2);
}

void star(Canvas& c, double cx, double cy, double r, unsigned colour) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    // Ten corners 36 degrees apart alternate between the full radius and 0.45 of it; starting at
    // 90 degrees makes a tip point up.
    for (int i = 0; i < 10; ++i) {
        const double a = M_PI / 2 + i * M_PI / 5, rr = (i % 2) ? r * 0.45 : r;
        cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    c.fillAndOutline(colour, 1.5);
}

// The sizes are fixed, so callers scale the context when the box must be smaller. Later shapes
// cover earlier ones: box, lid, ribbon, then bow.
void giftBox(Canvas& c, unsigned main, unsigned ribbon) {
    c.roundedRect(-26, -26, 52, 40, 4);
    c.fillAndOutline(main);
    c.roundedRect(-30, 10, 60, 14, 3);
    c.fillAndOutline(Canvas::lighter(main, 0.2));
    c.roundedRect(-5, -26, 10, 50, 1);
    c.fillPath(ribbon);
    c.ellipse(-10, 30, 10, 7);
    c.ellipse(10, 30, 10, 7);
    c.fillAndOutline(ribbon, 1.5);
}

void landscape(Canvas& c, double w, double h, int index) {
    cairo_t* cr = c.cr();
    static const unsigned kSky[][2] = {
        {0x9fd8ff, 0xe8f7ff}, {0xffb36b, 0xffe9b0}, {0x1c2450, 0x4a4f8f}, {0xc7f0d8, 0xf4fff0}, {0xbfe6ff, 0xffffff}};
    // Adding 5 keeps the remainder from being negative for index -1, which gets the last pair: (-1
    // + 5) % 5 = 4.
    const unsigned* sky = kSky[(index + 5) % 5];
    engine::cairo::Pattern pattern(cairo_pattern_create_linear(0, h / 2, 0, -h / 2));
    cairo_pattern_t* gradient = pattern.get();
    auto stop = [&](double at, unsigned rgb) {
        cairo_pattern_add_color_stop_rgb(gradient, at, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                                         (rgb & 255) / 255.0);
    };
    stop(0, sky[0]);
    stop(1, sky[1]);
    cairo_rectangle(cr, -w / 2, -h / 2, w, h);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    const unsigned ground = index == 2 ? 0x2c3a2c : (index == 1 ? 0xf0d79a : 0x7cc86a);
    // Hills, then the ground the avatar stands on.
    for (int i = 0; i < 3; ++i) {
        c.ellipse(-w / 2 + w * (0.2 + 0.35 * i), -h * 0.12, w * 0.32, h * 0.12);
        c.fillPath(Canvas::darker(ground, 0.85 + 0.05 * i));
    }
    // Painted after the hills to hide their lower parts: the ground ends at y = -0.1h, while the
    // hill tops reach y = 0.
    cairo_rectangle(cr, -w / 2, -h / 2, w, h * 0.4);
    c.fillPath(ground);
    if (index == 2) {
        // The multiples of 97 and 53 wrapped by fmod scatter the stars without a random source, so
        // the same size gives the same sky each time.
        for (int i = 0; i < 14; ++i)
            star(c, -w / 2 + std::fmod(i * 97.0, w), h * 0.1 + std::fmod(i * 53.0, h * 0.38), 5 + i % 3, 0xfff3a0);
        c.ellipse(w * 0.3, h * 0.38, 40, 40);
        c.fillPath(0xfff6c8);
    } else {
        c.ellipse(-w * 0.3, h * 0.38, 46, 46);
        c.fillPath(index == 1 ? 0xff7a3a : 0xfff07a);
        for (int i = 0; i < 3; ++i) {
            const double cx = -w * 0.1 + i * w * 0.22, cy = h * (0.3 - 0.05 * i);
            c.ellipse(cx, cy, 60, 24);
            c.ellipse(cx + 34, cy + 12, 40, 24);
            c.fillPath(0xffffff, 0.85);
        }
    }
    if (index == 3) {  // a room: floor boards and a window
        // The wall covers the whole canvas and so hides the sky, hills and clouds painted before
        // it.
        cairo_rectangle(cr, -w / 2, -h / 2, w, h);
        c.fillPath(0xf6e7d0);
        cairo_rectangle(cr, -w / 2, -h / 2, w, h * 0.4);
        c.fillPath(0xc79a6a);
        for (int i = 0; i < 8; ++i) {
            cairo_rectangle(cr, -w / 2, -h / 2 + i * h * 0.05, w, 2);
            c.fillPath(0x9a7048);
        }
        c.roundedRect(-w * 0.3, h * 0.05, w * 0.6, h * 0.3, 10);
        c.fillAndOutline(0xbfe6ff, 6);
    }
}

}  // namespace

Canvas IconArt::dressIcon(const DressEntry& dress) {
    Canvas icon(120, 120);
    if (dress.fid == 10) {
        Canvas scene(120, 120);
        landscape(scene, 120, 120, dress.look.variant);
        return scene;
    }
    if (dress.fid == 9) {
        giftBox(icon, dress.look.main, dress.look.accent);
        return icon;
    }
    std::vector<Piece> pieces;
    // These types have a single picture and no bones to place it by; (0, 0) serves because
    // composeInto() centres the result anyway.
    if (dress.fid == 7 || dress.fid == 8) {
        pieces.push_back({PartArt::item(dress.look), 0, 0});
    } else {
        for (const std::string& bone : PartArt::dressBones(dress.fid)) {
            double x, y;
            restPosition(bone, x, y);
            // Pieces are painted in the order they are added, so the head pushed after "hair_back"
            // covers it, and the pictures of later bones lie over the head.
            pieces.push_back({PartArt::dress(dress.look, bone), x, y});
            // A hair style shows on a head.
            if (bone == "hair_back") pieces.push_back({PartArt::body("girl", "head"), x, y});
        }
    }
    composeInto(icon, pieces, 120);
    return icon;
}

Canvas IconArt::typeIcon(int fid, bool light) {
    Canvas c(84, 84);
    tile(c, light ? 0xffd84a : 0xe9eef5);
    if (fid == 9) {
        cairo_save(c.cr());
        cairo_scale(c.cr(), 0.9, 0.9);
        giftBox(c, 0xe0465a, 0xffe27a);
        cairo_restore(c.cr());
        return c;
    }
    if (fid == 10) {
        Canvas scene(56, 56);
        landscape(scene, 56, 56, 0);
        cairo_t* cr = c.cr();
        cairo_save(cr);
        // Without this flip the scene would stand on its head. Its 56 units leave 14 of the tile
        // free on each side.
        cairo_scale(cr, 1, -1);
        cairo_set_source_surface(cr, scene.surface(), -28, -28);
        cairo_paint(cr);
        cairo_restore(cr);
        return c;
    }
    // A made-up entry, filled just far enough for dressIcon() to draw a typical dress of this type
    // in the button's colours.
    DressEntry sample;
    sample.fid = fid;
    sample.look.fid = fid;
    sample.look.variant = fid == 1 ? 1 : 0;
    sample.look.main = light ? 0xe0465a : 0x6b7890;
    sample.look.accent = 0xffffff;
    Canvas inner = dressIcon(sample);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // Shrinks 120 to 74.4, inside the tile's 78, and flips the stored rows with the negative y
    // factor.
    cairo_scale(cr, 0.62, -0.62);
    cairo_set_source_surface(cr, inner.surface(), -60, -60);
    cairo_paint(cr);
    cairo_restore(cr);
    return c;
}

Canvas IconArt::saleIcon(int index) {
    static const unsigned kColours[] = {0xe0303a, 0xf2a531, 0x8e5bd6};
    Canvas c(56, 56);
    // The index must not be negative; from 3 on the colours repeat.
    star(c, 0, 0, 26, kColours[index % 3]);
    c.ellipse(0, 0, 9, 9);
    c.fillPath(0xffffff);
    return c;
}

Canvas IconArt::background(int index) {
    Canvas c(720, 1280);
    landscape(c, 720, 1280, index);
    return c;
}

}  // namespace content
