/*
 * Draws the application's small pictures with cairo and lists them by path. The table pairs each
 * path with a function without arguments, so nothing is drawn until a caller picks an entry and
 * calls it, and each call paints a new canvas. The helpers share no state: they work around an
 * origin in the centre and lay shapes over one another from back to front, so the order of the
 * drawing calls matters.
 */
#include "content/UiArt.h"

#include <cmath>

#include "content/IconArt.h"

namespace content {

namespace {

// Leaves a closed star as the current path for the caller to fill. Corners alternate between r and
// 0.45 r, 36 degrees apart for five points: r = 28 gives 28 and 12.6. Without the new path, the
// first corner would be joined to whatever path was left over.
void starPath(const Canvas& c, double cx, double cy, double r, int points = 5) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        const double a = M_PI / 2 + i * M_PI / points, rr = (i % 2) ? r * 0.45 : r;
        cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// The inset of 2 leaves room for the outline. A 220 by 80 button has its body from -108, -38 to
// 108, 38; the gloss, white at a quarter opacity, covers -102, 2 to 102, 34 and so stays within
// one half.
Canvas button(int w, int h, unsigned colour) {
    Canvas c(w, h);
    c.roundedRect(-w / 2.0 + 2, -h / 2.0 + 2, w - 4, h - 4, h / 3.0);
    c.fillAndOutline(colour, 3);
    c.roundedRect(-w / 2.0 + 8, 2, w - 16, h / 2.0 - 8, h / 5.0);
    c.fillPath(0xffffff, 0.25);
    return c;
}

// The radius stops 3 short of the canvas edge to make room for the outline: 41 for a size of 88.
Canvas roundButton(int size, unsigned colour) {
    Canvas c(size, size);
    c.ellipse(0, 0, size / 2.0 - 3, size / 2.0 - 3);
    c.fillAndOutline(colour, 3);
    return c;
}

void arrowLeft(const Canvas& c, unsigned colour) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 12, 18);
    cairo_line_to(cr, -10, 0);
    cairo_line_to(cr, 12, -18);
    c.setColor(colour);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
}

Canvas backButton(unsigned colour) {
    Canvas c = roundButton(88, colour);
    arrowLeft(c, 0xffffff);
    return c;
}

// The lens is a disc in the button's own colour over the white body, with a smaller white disc on
// top, so a different button colour changes the lens ring too.
Canvas captureButton(unsigned colour) {
    Canvas c = roundButton(96, colour);
    c.roundedRect(-28, -20, 56, 38, 8);
    c.fillPath(0xffffff);
    c.roundedRect(-10, 16, 20, 10, 3);
    c.fillPath(0xffffff);
    c.ellipse(0, -1, 12, 12);
    c.fillPath(colour);
    c.ellipse(0, -1, 6, 6);
    c.fillPath(0xffffff);
    return c;
}

Canvas buyButton(unsigned colour) {
    Canvas c = roundButton(96, colour);
    cairo_t* cr = c.cr();
    c.roundedRect(-22, -24, 44, 36, 6);
    c.fillPath(0xffffff);
    cairo_new_path(cr);
    // The body ends at y = -24 + 36 = 12, so this half circle, which bulges towards larger y,
    // starts and ends on that edge as the handle.
    cairo_arc(cr, 0, 12, 12, 0, M_PI);
    c.setColor(0xffffff);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    return c;
}

Canvas coin(int size) {
    Canvas c(size, size);
    const double r = size / 2.0 - 2;
    c.ellipse(0, 0, r, r);
    c.fillAndOutline(0xf5c431, 2);
    c.ellipse(0, 0, r * 0.62, r * 0.62);
    c.setColor(0xc8921a);
    cairo_set_line_width(c.cr(), 2);
    cairo_stroke(c.cr());
    return c;
}

// Everything scales with r: size 32 gives r = 14, with the point at y = -14, the widest line at
// 4.2 and the flat edge at 10.5. The pale line joins the two widest corners.
Canvas diamond(int size) {
    Canvas c(size, size);
    const double r = size / 2.0 - 2;
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, -r, r * 0.3);
    cairo_line_to(cr, -r * 0.5, r * 0.75);
    cairo_line_to(cr, r * 0.5, r * 0.75);
    cairo_line_to(cr, r, r * 0.3);
    cairo_line_to(cr, 0, -r);
    cairo_close_path(cr);
    c.fillAndOutline(0x5cc8ff, 2);
    cairo_new_path(cr);
    cairo_move_to(cr, -r, r * 0.3);
    cairo_line_to(cr, r, r * 0.3);
    c.setColor(0xffffff, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return c;
}

// The stick is painted first so that the head hides its end. At size 32 the stick runs from y =
// -15 to 1 and the head from -5.1 to 14.1.
Canvas lollipop(int size) {
    Canvas c(size, size);
    const double r = size * 0.3;
    c.roundedRect(-2, -size / 2.0 + 1, 4, size / 2.0, 2);
    c.fillPath(0xffffff);
    c.ellipse(0, size * 0.14, r, r);
    c.fillAndOutline(0xff6fae, 2);
    c.ellipse(0, size * 0.14, r * 0.5, r * 0.5);
    c.setColor(0xffffff);
    cairo_set_line_width(c.cr(), 2);
    cairo_stroke(c.cr());
    return c;
}

Canvas spinner() {
    Canvas c(72, 72);
    cairo_t* cr = c.cr();
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        c.ellipse(26 * std::cos(a), 26 * std::sin(a), 5, 5);
        // Opacity climbs from 0.25 at the first dot to 1 at the twelfth, so the ring has a faint
        // end and a bright one.
        c.setColor(0xffffff, 0.25 + 0.75 * i / 11.0);
        cairo_fill(cr);
    }
    return c;
}

Canvas tileBackground(int w, int h, unsigned colour, unsigned border) {
    Canvas c(w, h);
    c.roundedRect(-w / 2.0 + 3, -h / 2.0 + 3, w - 6, h - 6, 16);
    c.setColor(colour);
    // Keeping the path lets the border follow the same edge; a plain fill would clear it and the
    // stroke would draw nothing.
    cairo_fill_preserve(c.cr());
    c.setColor(border);
    cairo_set_line_width(c.cr(), 4);
    cairo_stroke(c.cr());
    return c;
}

// Uses the same rectangle as the tile background, so at equal size the two line up. Only the
// border is painted; 6 wide on an inset of 3, it just reaches the canvas edge.
Canvas highlight(int w, int h) {
    Canvas c(w, h);
    c.roundedRect(-w / 2.0 + 3, -h / 2.0 + 3, w - 6, h - 6, 16);
    c.setColor(0xffc21a);
    cairo_set_line_width(c.cr(), 6);
    cairo_stroke(c.cr());
    return c;
}

Canvas checkMark() {
    Canvas c(40, 40);
    c.ellipse(0, 0, 18, 18);
    c.fillPath(0xe8303a);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, -9, 0);
    cairo_line_to(cr, -2, -7);
    cairo_line_to(cr, 10, 7);
    c.setColor(0xffffff);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return c;
}

Canvas placeholder() {
    Canvas c(110, 110);
    c.roundedRect(-50, -50, 100, 100, 12);
    c.fillPath(0xdde3ea);
    starPath(c, 0, 0, 28);
    c.fillPath(0xb8c2cf);
    return c;
}

Canvas clock(unsigned colour) {
    Canvas c(30, 30);
    c.ellipse(0, 0, 13, 13);
    c.fillAndOutline(colour, 2);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 8);
    cairo_line_to(cr, 0, 0);
    cairo_line_to(cr, 6, -3);
    c.setColor(0xffffff);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return c;
}

Canvas popBackground(int w, int h) {
    Canvas c(w, h);
    c.roundedRect(-w / 2.0 + 4, -h / 2.0 + 4, w - 8, h - 8, 30);
    c.setColor(0xfff8f0);
    cairo_fill_preserve(c.cr());
    c.setColor(0xf29bb5);
    cairo_set_line_width(c.cr(), 8);
    cairo_stroke(c.cr());
    // The band shares the frame's edge: at h = 900 it spans y 340 to 446, where the frame's path
    // ends. Painted after the border, it covers the inner half of that 8-wide line there.
    c.roundedRect(-w / 2.0 + 4, h / 2.0 - 110, w - 8, 106, 30);
    c.fillPath(0xf7b9cb);
    return c;
}

Canvas photoFrame() {
    Canvas c(240, 400);
    c.roundedRect(-116, -196, 232, 392, 10);
    c.fillAndOutline(0xe9eef5, 4);
    starPath(c, 0, 0, 40);
    c.fillPath(0xc4ccd8);
    return c;
}

// Any kind other than 0 and 1 draws the eye, whose inner disc takes the button colour and so looks
// like a hole.
Canvas network(unsigned colour, int kind) {
    Canvas c = roundButton(110, colour);
    switch (kind) {
        case 0:  // a round face with a scarf
            c.ellipse(0, 6, 24, 28);
            c.fillPath(0xffffff);
            c.roundedRect(-22, -24, 44, 10, 4);
            c.fillPath(0xffd23a);
            break;
        case 1:  // two speech bubbles
            c.ellipse(-10, 8, 24, 19);
            c.fillPath(0xffffff);
            c.ellipse(14, -10, 19, 15);
            c.fillPath(0xffffff, 0.85);
            break;
        default:  // an eye
            c.ellipse(0, 0, 30, 18);
            c.fillPath(0xffffff);
            c.ellipse(0, 0, 10, 10);
            c.fillPath(colour);
            break;
    }
    return c;
}

Canvas bubble() {
    Canvas c(100, 100);
    cairo_t* cr = c.cr();
    c.roundedRect(-46, -38, 92, 84, 26);
    // No new path is started, so the tail joins the body's path and one call paints both. Its base
    // at y = -36 lies 2 inside the body's edge at -38, which leaves no gap.
    cairo_move_to(cr, -16, -36);
    cairo_line_to(cr, -26, -48);
    cairo_line_to(cr, 0, -36);
    c.fillAndOutline(0xffffff, 3);
    return c;
}

Canvas menuAction() {
    Canvas c = roundButton(72, 0x3fb36b);
    starPath(c, 0, 0, 22);
    c.fillPath(0xffffff);
    return c;
}

Canvas menuExpression() {
    Canvas c = roundButton(72, 0xf2a531);
    cairo_t* cr = c.cr();
    c.ellipse(-10, 8, 4, 6);
    c.ellipse(10, 8, 4, 6);
    c.fillPath(0x3a2a2a);
    cairo_new_path(cr);
    // A negative arc runs towards smaller angles: from -0.4 through -pi/2, where y = -2 - 16 =
    // -18, so the mouth curves away from the eyes at y = 8.
    cairo_arc_negative(cr, 0, -2, 16, -0.4, -M_PI + 0.4);
    c.setColor(0x3a2a2a);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return c;
}

Canvas menuZone() {
    Canvas c = roundButton(72, 0xe0465a);
    c.roundedRect(-16, -20, 32, 30, 5);
    c.fillPath(0xffffff);
    c.ellipse(0, 18, 10, 8);
    c.fillPath(0xffffff);
    return c;
}

Canvas tabButton() {
    Canvas c(96, 84);
    c.roundedRect(-44, -38, 88, 76, 18);
    c.fillAndOutline(0xe9eef5, 3);
    return c;
}

Canvas redBadge() {
    Canvas c(40, 40);
    c.ellipse(0, 0, 18, 18);
    c.fillAndOutline(0xe8303a, 2);
    return c;
}

Canvas dressPanel() {
    Canvas c(720, 560);
    c.roundedRect(-360, -290, 720, 560, 30);
    c.fillPath(0xffffff, 0.88);
    c.roundedRect(-360, 158, 720, 4, 2);
    c.fillPath(0xf29bb5);
    return c;
}

// Wraps a drawing call in a lambda without captures, since only such a lambda converts to the
// table's plain function pointer. The expression therefore cannot use local variables. Commas
// inside the call's own brackets do not split the macro argument.
#define PICTURE(expr) [] { return expr; }

}  // namespace

// Builds the table on the first call and returns the same one afterwards, so the reference stays
// valid while the program runs. A path entered twice would silently keep just one of its entries.
const std::map<std::string, Canvas (*)()>& UiArt::pictures() {
    static const std::map<std::string, Canvas (*)()> kPictures = {
        // Named by the scenes.
        {"icon/rotate.png", PICTURE(spinner())},
        {"icon/kubi_icon.png", PICTURE(coin(32))},
        {"icon/diamond_icon.png", PICTURE(diamond(32))},
        {"icon/lolipop_icon.png", PICTURE(lollipop(32))},
        {"ui/common/icon_bigdia.png", PICTURE(diamond(48))},
        {"ui/bg_01.png", PICTURE(IconArt::background(-1))},
        {"ui/zone/huanzhuang_0015_top_btn_1_01.png", PICTURE(tabButton())},
        {"icon/village_met_action.png", PICTURE(menuAction())},
        {"icon/village_met_expression.png", PICTURE(menuExpression())},
        {"ui/zone/huanzhuang_0013_btm_btn_1_01.png", PICTURE(menuZone())},
        // The dress-up zone's layout.
        {"ui/zone/btn_back.png", PICTURE(backButton(0x8e5bd6))},
        {"ui/zone/btn_back_on.png", PICTURE(backButton(0x6a3fb0))},
        {"ui/zone/btn_buy.png", PICTURE(buyButton(0xe0465a))},
        {"ui/zone/btn_buy_on.png", PICTURE(buyButton(0xb8303f))},
        {"ui/zone/btn_buy_off.png", PICTURE(buyButton(0xa0a6b0))},
        {"ui/zone/btn_capture.png", PICTURE(captureButton(0x3d7be0))},
        {"ui/zone/btn_capture_on.png", PICTURE(captureButton(0x2a5bb0))},
        {"ui/zone/badge_red.png", PICTURE(redBadge())},
        {"ui/zone/dress_panel.png", PICTURE(dressPanel())},
        // Dress tiles.
        {"ui/common/icon_bg.png", PICTURE(tileBackground(170, 200, 0xffffff, 0xd6dde6))},
        {"ui/common/icon_bg_yellow.png", PICTURE(highlight(170, 200))},
        {"ui/common/icon_bg_small.png", PICTURE(tileBackground(205, 205, 0xffffff, 0xd6dde6))},
        {"ui/common/icon_bg_small_yellow.png", PICTURE(highlight(205, 205))},
        {"ui/common/icon_selected.png", PICTURE(checkMark())},
        {"ui/common/icon_default.png", PICTURE(placeholder())},
        {"ui/common/sale_default.png", PICTURE(IconArt::saleIcon(0))},
        {"ui/common/day_mark.png", PICTURE(clock(0xf2a531))},
        {"ui/common/day_mark_had.png", PICTURE(clock(0x3fb36b))},
        // Pop-up windows.
        {"ui/pop/pop_bg.png", PICTURE(popBackground(683, 900))},
        {"ui/pop/share_bg.png", PICTURE(popBackground(640, 900))},
        {"ui/pop/btn_pink.png", PICTURE(button(220, 80, 0xf06a96))},
        {"ui/pop/btn_pink_on.png", PICTURE(button(220, 80, 0xc84a74))},
        {"ui/pop/btn_grey.png", PICTURE(button(220, 80, 0xa0a6b0))},
        {"ui/pop/btn_grey_on.png", PICTURE(button(220, 80, 0x80868f))},
        {"ui/pop/photo_frame.png", PICTURE(photoFrame())},
        {"ui/pop/share_qq.png", PICTURE(network(0x2a9df4, 0))},
        {"ui/pop/share_weixin.png", PICTURE(network(0x3fb36b, 1))},
        {"ui/pop/share_weibo.png", PICTURE(network(0xe0303a, 2))},
        // Speech bubbles of the animation scripts.
        {"ui/chat/say_bubble.png", PICTURE(bubble())},
    };
    return kPictures;
}

}  // namespace content
