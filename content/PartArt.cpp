/*
 * Draws the avatar's skin, underclothes, dresses and carried items with cairo, one canvas per bone
 * or item. The public methods pick a drawing routine by bone name or by the look's fid; the
 * routine lays a path in coordinates around the origin, with y growing upward, and then fills it.
 * The look supplies a main and an accent colour, and the remainders of its variant number choose
 * shape and pattern. Paint order matters within a canvas, because later shapes cover earlier ones.
 * Clothes are sized against the body shapes here, so a change to one usually calls for a look at
 * the other.
 */
#include "content/PartArt.h"

#include <cmath>

#include "content/AvatarModel.h"

namespace content {

namespace {

constexpr unsigned kSkin = 0xf6d2b8;
constexpr unsigned kEye = 0x3a2a2a;

// Left-side bones mirror the right side's drawing.
double sideOf(const std::string& bone) {
    // "leg_l" gives -1; "leg_r" and names without a side, such as "torso", give 1. The length test
    // comes first because size() - 2 would wrap around for a one-letter name.
    return bone.size() > 2 && bone.compare(bone.size() - 2, 2, "_l") == 0 ? -1 : 1;
}

void stripes(const Canvas& c, double x, double y, double w, double h, unsigned colour, double gap) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // cairo_clip_preserve kept the shape as the current path; clearing it leaves only the bars to
    // be filled.
    cairo_new_path(cr);
    for (double sy = y; sy < y + h; sy += gap) cairo_rectangle(cr, x, sy, w, gap / 2.5);
    c.fillPath(colour, 0.85);
    cairo_restore(cr);
}

// Clips as stripes does, then sets spots 14 apart. Odd rows start 7 further right, which staggers
// them: with x = -60 the rows begin at -60, -53, -60 and so on.
void dots(const Canvas& c, double x, double y, double w, double h, unsigned colour) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    int row = 0;
    for (double sy = y; sy < y + h; sy += 14, ++row)
        for (double sx = x + (row % 2) * 7; sx < x + w; sx += 14) c.ellipse(sx, sy, 3.2, 3.2);
    c.fillPath(colour, 0.9);
    cairo_restore(cr);
}

// Fills the current path with the look's main colour and its pattern, then outlines it.
void dressFill(const Canvas& c, const DressLook& look, double x, double y, double w, double h) {
    cairo_t* cr = c.cr();
    c.setColor(look.main);
    // Keeps the path, because the pattern step below turns it into its clip.
    cairo_fill_preserve(cr);
    // The pattern follows the remainder by 3, while many shapes use another one: hair variant 7 is
    // a ponytail (7 % 5 = 2) with stripes (7 % 3 = 1). The box x, y, w, h bounds only the pattern
    // and has to cover the shape, or part of it stays plain.
    switch (look.variant % 3) {
        case 1: stripes(c, x, y, w, h, look.accent, 12); break;
        case 2: dots(c, x, y, w, h, look.accent); break;
        default: break;
    }
    c.setColor(Canvas::darker(look.main, 0.55));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// Builds the outline only; the caller fills it. shoulder and waist are half widths about x = 0,
// and the neck ends at top + 2. The side curves have control points at the fixed heights 60 and
// 100, so bottom has to stay below 60 and top - 10 above 100, as in the calls here. The shirt's 50
// and 36 exceed the wider torso's 47 and 33, so it covers the skin at the sides.
void torsoPath(const Canvas& c, double shoulder, double waist, double bottom, double top) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, -waist, bottom);
    cairo_line_to(cr, waist, bottom);
    cairo_curve_to(cr, waist + 2, 60, shoulder - 6, 100, shoulder, top - 10);
    cairo_curve_to(cr, shoulder - 4, top, 14, top + 2, 0, top + 2);
    cairo_curve_to(cr, -14, top + 2, -shoulder + 4, top, -shoulder, top - 10);
    cairo_curve_to(cr, -shoulder + 6, 100, -waist - 2, 60, -waist, bottom);
    cairo_close_path(cr);
}

// Painted from back to front: neck, ears, face, features. The face spans y 10 to 130 and hides the
// top of the neck and the inner halves of the ears. A gender other than "girl" gets the second set
// of sizes.
Canvas head(const std::string& gender) {
    Canvas c = PartArt::boneCanvas("head");
    cairo_t* cr = c.cr();
    c.roundedRect(-12, -6, 24, 30, 6);
    c.fillAndOutline(Canvas::darker(kSkin, 0.93));
    c.ellipse(-56, 68, 9, 13);
    c.ellipse(56, 68, 9, 13);
    c.fillAndOutline(kSkin);
    c.ellipse(0, 70, 56, 60);
    c.fillAndOutline(kSkin);
    const bool girl = gender == "girl";
    for (double side : {-1.0, 1.0}) {
        c.ellipse(side * 20, 70, girl ? 8 : 7, girl ? 10 : 8);
        c.fillPath(kEye);
        // The glint sits 3 to the right in both eyes instead of being mirrored, as if the light
        // came from one side.
        c.ellipse(side * 20 + 3, 74, 2.5, 2.5);
        c.fillPath(0xffffff);
        cairo_new_path(cr);
        cairo_move_to(cr, side * 12, 88);
        cairo_line_to(cr, side * 30, girl ? 90 : 92);
        c.setColor(0x6a4a3a);
        cairo_set_line_width(cr, girl ? 2.5 : 4);
        cairo_stroke(cr);
        if (girl) {
            c.ellipse(side * 32, 52, 9, 5);
            c.fillPath(0xff8899, 0.45);
            cairo_new_path(cr);
            cairo_move_to(cr, side * 27, 78);
            cairo_line_to(cr, side * 31, 82);
            c.setColor(kEye);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
    cairo_new_path(cr);
    // Falling from -0.3 to -M_PI + 0.3, the angle passes -M_PI / 2, the lowest point at y 38,
    // which makes a smile. cairo_arc with the same angles would take the long way over the top.
    cairo_arc_negative(cr, 0, 50, 12, -0.3, -M_PI + 0.3);
    c.setColor(0xb04a4a);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return c;
}

// Hangs from 6 above the origin down to -length; a corner radius of half the width rounds the
// ends. The hand is centred 6 below the end, so the forearm of length 70 reaches -88.
Canvas limb(const std::string& bone, double width, double length, bool hand) {
    Canvas c = PartArt::boneCanvas(bone);
    c.roundedRect(-width / 2, -length, width, length + 6, width / 2);
    c.fillAndOutline(kSkin);
    if (hand) {
        c.ellipse(0, -length - 6, 12, 12);
        c.fillAndOutline(kSkin);
    }
    return c;
}

Canvas leg(const std::string& bone) {
    Canvas c = PartArt::boneCanvas(bone);
    const double side = sideOf(bone);
    c.roundedRect(-13, -186, 26, 192, 12);
    c.fillAndOutline(kSkin);
    // The foot points outward: its centre lies at x 7 on the right leg and at -7 on the left.
    c.ellipse(side * 7, -188, 16, 7);
    c.fillAndOutline(kSkin);
    return c;
}

// ---- dresses -------------------------------------------------------------------------------

void hair(Canvas& c, const DressLook& look, bool front) {
    cairo_t* cr = c.cr();
    // Front and back are separate bones drawn by separate calls; taking the same remainder in both
    // keeps them one style. Styles 0 and 3 share the back shape, and 0, 1 and 2 share the front.
    const int v = look.variant % 5;
    cairo_new_path(cr);
    if (!front) {
        switch (v) {
            case 1: c.roundedRect(-64, -70, 128, 200, 40); break;  // long
            case 2:                                                // ponytail
                c.ellipse(0, 80, 60, 60);
                c.ellipse(62, 40, 18, 50);
                break;
            case 4:  // buns
                c.ellipse(0, 78, 60, 58);
                c.ellipse(-48, 128, 22, 20);
                c.ellipse(48, 128, 22, 20);
                break;
            default: c.ellipse(0, 72, 62, 64); break;  // bob and spiky
        }
        // The box has to hold the largest of these shapes: the ponytail reaches x 80, the buns y
        // 148 and the long hair down to y -70.
        dressFill(c, look, -90, -80, 180, 230);
        return;
    }
    // Front: a cap over the head's top with bangs, spiky tips for variant 3.
    cairo_move_to(cr, -60, 78);
    cairo_curve_to(cr, -62, 140, 62, 140, 60, 78);
    if (v == 3) {
        // Seven points run from right to left, (60, 86) to (-60, 86), with the odd ones raised to
        // 104, which gives a zigzag fringe.
        for (int i = 0; i <= 6; ++i) cairo_line_to(cr, 60 - i * 20, (i % 2) ? 104 : 86);
    } else {
        cairo_curve_to(cr, 40, 100, 20, 86, 0, 96);
        cairo_curve_to(cr, -20, 86, -40, 100, -60, 78);
    }
    cairo_close_path(cr);
    dressFill(c, look, -70, 70, 140, 80);
    if (v == 4) {
        c.ellipse(0, 134, 10, 6);
        c.fillAndOutline(look.accent);
    }
}

void shirt(Canvas& c, const DressLook& look) {
    torsoPath(c, 50, 36, -14, 144);
    dressFill(c, look, -60, -20, 120, 170);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, -16, 144);
    cairo_line_to(cr, 0, 124);
    cairo_line_to(cr, 16, 144);
    c.setColor(look.accent);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    if (look.variant % 4 == 3) {  // a pocket
        c.roundedRect(10, 70, 22, 22, 4);
        c.fillAndOutline(look.accent, 1.5);
    }
}

// Odd variants reach down to -72, just short of the upper arm's 74, and even ones stop at -40. The
// width of 28 against the arm's 22 leaves 3 to spare on both sides.
void sleeve(Canvas& c, const DressLook& look) {
    const double length = look.variant % 2 ? 72 : 40;
    c.roundedRect(-14, -length, 28, length + 10, 10);
    dressFill(c, look, -16, -length, 32, length + 12);
}

// Remainder 2 gives the short legs, 80 instead of 160. dressFill takes the same remainder for the
// pattern, so the short ones are also the dotted ones.
void trousersLeg(Canvas& c, const DressLook& look) {
    const double length = look.variant % 3 == 2 ? 80 : 160;
    c.roundedRect(-16, -length, 32, length + 8, 8);
    dressFill(c, look, -18, -length, 36, length + 10);
}

void skirt(Canvas& c, const DressLook& look) {
    cairo_t* cr = c.cr();
    const double length = look.variant % 2 ? 120 : 90;
    // 60, 70 or 80, by the same remainder that selects the pattern, so plain skirts are the
    // narrowest and dotted ones the widest.
    const double flare = 60 + (look.variant % 3) * 10;
    cairo_new_path(cr);
    cairo_move_to(cr, -36, 20);
    cairo_line_to(cr, 36, 20);
    cairo_curve_to(cr, 50, -20, flare, -length + 20, flare + 4, -length);
    // Eight scallops draw the hem from right to left. With flare 60 the hem is 128 wide and each
    // scallop takes 16: the first runs from 64 to 48, and the last ends at -64, where the left
    // edge goes up again.
    for (int i = 0; i < 8; ++i) {
        const double x0 = flare + 4 - i * (2 * (flare + 4)) / 8.0;
        cairo_curve_to(cr, x0 - 4, -length - 8, x0 - 10, -length - 8, x0 - (flare + 4) / 4.0, -length);
    }
    cairo_curve_to(cr, -flare, -length + 20, -50, -20, -36, 20);
    cairo_close_path(cr);
    dressFill(c, look, -100, -length - 10, 200, length + 40);
}

void bodice(Canvas& c, const DressLook& look) {
    torsoPath(c, 44, 30, 10, 140);
    dressFill(c, look, -50, 0, 100, 150);
    c.ellipse(0, 40, 12, 7);
    c.fillAndOutline(look.accent, 1.5);
}

void sock(Canvas& c, const DressLook& look, double side) {
    // Negative because the leg runs down from the origin: odd variants start at -110, even ones at
    // the higher... -160 is lower, so they cover less of the leg.
    const double top = look.variant % 2 ? -110 : -160;
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, -14, top);
    cairo_line_to(cr, 14, top);
    cairo_line_to(cr, 14, -184);
    cairo_curve_to(cr, side * 24, -190, side * 22, -196, 0, -195);
    cairo_line_to(cr, -14, -192);
    cairo_close_path(cr);
    // The box starts at -200 and is -top high: for -110 it ends at -90 and for -160 at -40, above
    // the sock's upper edge in both cases.
    dressFill(c, look, -30, -200, 60, -top);
    c.roundedRect(-15, top - 2, 30, 8, 3);
    c.fillAndOutline(look.accent, 1.5);
}

void shoe(Canvas& c, const DressLook& look, double side) {
    // Remainder 1 adds a shaft from -190 to -130, and remainder 2 a small accent further down. The
    // pattern uses the same remainder, so boots are striped and the shoes with the accent are
    // dotted.
    const bool boot = look.variant % 3 == 1;
    cairo_new_path(c.cr());
    if (boot) c.roundedRect(-16, -190, 32, 60, 8);
    c.ellipse(side * 9, -190, 22, 10);
    // The box reaches -128 for a boot and -178 for a low shoe, 2 above the top of each shape.
    dressFill(c, look, -40, -202, 80, boot ? 74 : 24);
    c.roundedRect(side * 9 - 24, -198, 48, 6, 3);
    c.fillPath(Canvas::darker(look.main, 0.4));
    if (look.variant % 3 == 2) {
        c.ellipse(side * 4, -184, 5, 5);
        c.fillAndOutline(look.accent, 1);
    }
}

// Six kinds take turns, so variant 6 is a balloon again. The balloon reaches x 84 and y 202,
// within half of the 180 x 420 canvas that item() makes; a larger drawing would need a larger
// canvas there.
void handItem(Canvas& c, const DressLook& look) {
    cairo_t* cr = c.cr();
    // Runs from 14 below the origin up to top, so the stick passes through the point where the
    // thing is held.
    auto stick = [&](double top) {
        c.roundedRect(-3, -14, 6, top + 14, 3);
        c.fillAndOutline(0x8a5a3a, 1.5);
    };
    switch (look.variant % 6) {
        case 0:  // balloon, held out to the side so it floats beside the head
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 30, 50, 40, 100, 56, 146);
            c.setColor(0x555555);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            // Painted after the string, so the balloon, whose lower end is at 142, covers the
            // string's end at 146.
            c.ellipse(58, 172, 26, 30);
            c.fillAndOutline(look.main);
            c.ellipse(50, 182, 5, 8);
            c.fillPath(0xffffff, 0.6);
            break;
        case 1:  // ice cream
            cairo_new_path(cr);
            cairo_move_to(cr, -14, 20);
            cairo_line_to(cr, 14, 20);
            cairo_line_to(cr, 0, -16);
            cairo_close_path(cr);
            c.fillAndOutline(0xd9a35a);
            c.ellipse(0, 30, 17, 15);
            c.fillAndOutline(look.main);
            c.ellipse(0, 48, 12, 11);
            c.fillAndOutline(look.accent);
            break;
        case 2:  // flower
            stick(50);
            // The petals sit 72 degrees apart on a circle of radius 12; the centre is painted
            // after them and covers their inner edges.
            for (int i = 0; i < 5; ++i) {
                const double a = i * 2 * M_PI / 5;
                c.ellipse(12 * std::cos(a), 62 + 12 * std::sin(a), 9, 9);
                c.fillAndOutline(look.main, 1.5);
            }
            c.ellipse(0, 62, 7, 7);
            c.fillAndOutline(0xffd23a, 1.5);
            break;
        case 3:  // wand with a star
            stick(56);
            cairo_new_path(cr);
            // Ten corners 36 degrees apart, starting at the top in (0, 90) and switching between
            // radius 20 and 8, make a star of five points. There is no current point after
            // cairo_new_path, so the first cairo_line_to acts as a move.
            for (int i = 0; i < 10; ++i) {
                const double a = M_PI / 2 + i * M_PI / 5, r = (i % 2) ? 8 : 20;
                cairo_line_to(cr, r * std::cos(a), 70 + r * std::sin(a));
            }
            cairo_close_path(cr);
            c.fillAndOutline(look.main, 1.5);
            break;
        case 4:  // lollipop
            stick(40);
            c.ellipse(0, 58, 20, 20);
            c.fillAndOutline(look.main);
            c.ellipse(0, 58, 11, 11);
            c.setColor(look.accent);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
            break;
        default:  // a small bag
            cairo_new_path(cr);
            cairo_arc(cr, 0, -2, 12, 0, M_PI);
            c.setColor(Canvas::darker(look.main));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            c.roundedRect(-20, -46, 40, 36, 6);
            c.fillAndOutline(look.main);
            c.ellipse(0, -26, 5, 5);
            c.fillPath(look.accent);
            break;
    }
}

// Five kinds drawn about the origin, kept within 32 in each direction because item() gives them a
// 64 x 64 canvas.
void chestItem(Canvas& c, const DressLook& look) {
    cairo_t* cr = c.cr();
    switch (look.variant % 5) {
        case 0:  // bow
            cairo_new_path(cr);
            // Both triangles meet at the origin and form one path, so a single call paints the
            // two; the knot then covers the meeting point.
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, -22, 12);
            cairo_line_to(cr, -22, -12);
            cairo_close_path(cr);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 22, 12);
            cairo_line_to(cr, 22, -12);
            cairo_close_path(cr);
            c.fillAndOutline(look.main, 1.5);
            c.ellipse(0, 0, 6, 6);
            c.fillAndOutline(look.accent, 1.5);
            break;
        case 1:  // medal
            cairo_new_path(cr);
            cairo_move_to(cr, -10, 24);
            cairo_line_to(cr, 0, 0);
            cairo_line_to(cr, 10, 24);
            c.setColor(look.accent);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            c.ellipse(0, -6, 13, 13);
            // The disc has this colour in each look; only the ribbon changes, with the accent.
            c.fillAndOutline(0xf2c230, 1.5);
            break;
        case 2:  // heart
            cairo_new_path(cr);
            cairo_move_to(cr, 0, -16);
            cairo_curve_to(cr, -30, 4, -14, 26, 0, 10);
            cairo_curve_to(cr, 14, 26, 30, 4, 0, -16);
            cairo_close_path(cr);
            c.fillAndOutline(look.main, 1.5);
            break;
        case 3:  // necklace
            cairo_new_path(cr);
            // The lower part of a circle of radius 30 around (0, 30). Its lowest point is the
            // origin, where the pendant is painted next.
            cairo_arc_negative(cr, 0, 30, 30, -0.2, -M_PI + 0.2);
            c.setColor(look.accent);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            c.ellipse(0, 0, 8, 10);
            c.fillAndOutline(look.main, 1.5);
            break;
        default:  // badge
            c.roundedRect(-16, -12, 32, 24, 6);
            c.fillAndOutline(look.main, 1.5);
            c.ellipse(0, 0, 6, 6);
            c.fillPath(look.accent);
            break;
    }
}

}  // namespace

// Width and height fall back separately to a half size of 40 when the bone is unknown or its value
// is not above 0, so an unknown bone gets 80 x 80. Fractions of a pixel are cut off.
Canvas PartArt::boneCanvas(const std::string& bone) {
    const AvatarBone* b = AvatarModel::bone(bone);
    const float w = b && b->halfW > 0 ? b->halfW : 40, h = b && b->halfH > 0 ? b->halfH : 40;
    return Canvas(int(2 * w), int(2 * h));
}

// Limbs and head return early with their own drawings. Among the remaining names only "torso" is
// painted; another one gives an empty canvas of that bone's size.
Canvas PartArt::body(const std::string& gender, const std::string& bone) {
    if (bone == "head") return head(gender);
    if (bone == "leg_l" || bone == "leg_r") return leg(bone);
    if (bone == "arm_l" || bone == "arm_r") return limb(bone, 22, 74, false);
    if (bone == "forearm_l" || bone == "forearm_r") return limb(bone, 20, 70, true);
    Canvas c = boneCanvas(bone);
    if (bone == "torso") {
        if (gender == "girl")
            torsoPath(c, 42, 27, -8, 142);
        else
            torsoPath(c, 47, 33, -8, 142);
        c.fillAndOutline(kSkin);
    }
    return c;
}

// Handles two bones and returns the canvas unpainted for other names. A gender other than "girl"
// gets the wider cut and the second colour.
Canvas PartArt::underclothes(const std::string& gender, const std::string& bone) {
    Canvas c = boneCanvas(bone);
    const bool girl = gender == "girl";
    const unsigned colour = girl ? 0xffc4d8 : 0x9cc4ff;
    if (bone == "under_top") {
        torsoPath(c, girl ? 38 : 44, girl ? 28 : 34, 30, girl ? 118 : 128);
        c.fillAndOutline(colour);
    } else if (bone == "under_bottom") {
        cairo_t* cr = c.cr();
        cairo_new_path(cr);
        cairo_move_to(cr, -33, 12);
        cairo_line_to(cr, 33, 12);
        cairo_line_to(cr, 38, -36);
        cairo_line_to(cr, 4, -36);
        // Lies 18 above the hem at -36 and so forms the notch between the legs.
        cairo_line_to(cr, 0, -18);
        cairo_line_to(cr, -4, -36);
        cairo_line_to(cr, -38, -36);
        cairo_close_path(cr);
        c.fillAndOutline(Canvas::darker(colour, 0.9));
    }
    return c;
}

// These names have to match the tests in dress(), where an unmatched name leaves the canvas
// unpainted. Values outside 1 to 6 give an empty list, among them 7, which item() draws as one
// picture.
std::vector<std::string> PartArt::dressBones(int fid) {
    switch (fid) {
        case 1: return {"hair_back", "hair_front"};
        case 2: return {"clothes_body", "clothes_arm_l", "clothes_arm_r"};
        case 3: return {"trousers_waist", "trousers_leg_l", "trousers_leg_r"};
        case 4: return {"dress_body", "dress_skirt"};
        case 5: return {"socks_l", "socks_r"};
        case 6: return {"shoe_l", "shoe_r"};
        default: return {};
    }
}

// The bone name alone chooses the drawing and look.fid is not read, so the caller has to pair a
// look with the bones that dressBones() lists for it. The tests name different bones, so at most
// one of them applies.
Canvas PartArt::dress(const DressLook& look, const std::string& bone) {
    Canvas c = boneCanvas(bone);
    const double side = sideOf(bone);
    if (bone == "hair_back") hair(c, look, false);
    if (bone == "hair_front") hair(c, look, true);
    if (bone == "clothes_body") shirt(c, look);
    if (bone == "clothes_arm_l" || bone == "clothes_arm_r") sleeve(c, look);
    if (bone == "trousers_waist") {
        c.roundedRect(-37, -10, 74, 24, 4);
        dressFill(c, look, -40, -12, 80, 28);
    }
    if (bone == "trousers_leg_l" || bone == "trousers_leg_r") trousersLeg(c, look);
    if (bone == "dress_body") bodice(c, look);
    if (bone == "dress_skirt") skirt(c, look);
    if (bone == "socks_l" || bone == "socks_r") sock(c, look, side);
    if (bone == "shoe_l" || bone == "shoe_r") shoe(c, look, side);
    return c;
}

// fid 7 goes to the hand drawings on the tall canvas. The other values, 1 to 6 included, end up as
// a chest item, so the caller has to sort out dresses beforehand.
Canvas PartArt::item(const DressLook& look) {
    Canvas c(look.fid == 7 ? 180 : 64, look.fid == 7 ? 420 : 64);
    if (look.fid == 7)
        handItem(c, look);
    else
        chestItem(c, look);
    return c;
}

}  // namespace content
