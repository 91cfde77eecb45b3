/*
 * Builds the scene layouts as trees of plain nodes and turns each tree into indented JSON text,
 * keyed by its layout path. Each builder starts from a root node, adds children through small
 * factories and chained setters, and returns the finished tree, which the serializer then walks
 * from the root down. A child is added by value, so a subtree has to be complete before it joins
 * its parent: a later change to the local variable does not reach the tree. Apart from a few
 * constant colours nothing is shared between builders, and nothing is kept from one call to the
 * next.
 */
#include "content/LayoutMaker.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <optional>
#include <vector>

namespace content {

namespace {

// Red, green, blue and alpha, written to the file as four integers in this order; the colours used
// here keep to 0 to 255.
struct Color {
    int r, g, b, a;
};

// One node as the layout file writes it; members left unset are not written.
struct L {
    std::string type, name;
    // The position is written even at its default, so a node that is never placed still carries 0,
    // 0, as the badge picture and its number do.
    float x = 0, y = 0;
    // Optional because an anchor of 0, 0 is a real value that has to differ from unset; the same
    // goes for the flags below, where false is a value too.
    std::optional<std::pair<float, float>> anchor, size;
    std::string image, normal, pressed, disabled, title, text;
    float fontSize = 0;
    std::optional<Color> textColor;
    std::string hAlign, vAlign, direction;
    std::optional<bool> visible, touchEnabled, clipping;
    std::optional<int> zOrder;
    // -1 stands for unset, since a margin of 0 is a value that gets written.
    float itemsMargin = -1;
    std::vector<L> children;

    // The setters return the node itself so that calls chain. On a temporary, as in
    // node(...).at(...), that reference is valid only until the end of the full expression, which
    // is why the builders copy the result into a local L or pass it straight to add.
    L& at(float px, float py) {
        x = px;
        y = py;
        return *this;
    }
    L& anchored(float ax, float ay) {
        anchor = std::make_pair(ax, ay);
        return *this;
    }
    L& sized(float w, float h) {
        size = std::make_pair(w, h);
        return *this;
    }
    L& hidden() {
        visible = false;
        return *this;
    }
    L& z(int value) {
        zOrder = value;
        return *this;
    }
    // Stores its own copy of the child with the whole subtree below it. The file lists children in
    // the order of these calls.
    L& add(L child) {
        children.push_back(std::move(child));
        return *this;
    }
};

// A node of the given kind and name, every other member at its default.
L element(const std::string& type, const std::string& name) {
    L n;
    n.type = type;
    n.name = name;
    return n;
}

L node(const std::string& name) { return element("Node", name); }

L sprite(const std::string& name, const std::string& image) {
    L n = element("Sprite", name);
    n.image = image;
    return n;
}

L imageView(const std::string& name, const std::string& image) {
    L n = element("ImageView", name);
    n.image = image;
    return n;
}

// `picture` without ".png"; its pressed look is "<picture>_on.png" when `pressedLook` is set.
L button(const std::string& name, const std::string& picture, const std::string& title = "", bool pressedLook = true) {
    L n = element("Button", name);
    n.normal = picture + ".png";
    // "ui/zone/btn_back" gives "ui/zone/btn_back.png" and "ui/zone/btn_back_on.png"; without a
    // pressed look both members name the same picture.
    n.pressed = picture + (pressedLook ? "_on.png" : ".png");
    n.title = title;
    // Font size and colour go with a title, so an untitled button leaves both out of the file.
    if (!title.empty()) {
        n.fontSize = 30;
        n.textColor = Color{255, 255, 255, 255};
    }
    return n;
}

L text(const std::string& name, const std::string& content, float size, Color colour) {
    L n = element("Text", name);
    n.text = content;
    n.fontSize = size;
    n.textColor = colour;
    return n;
}

void pair(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const char* key, float a, float b) {
    w.Key(key);
    w.StartArray();
    w.Double(a);
    w.Double(b);
    w.EndArray();
}

// An empty string counts as unset and drops the key as well: the "" of "LabName" leaves no "text"
// entry in the file.
void str(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const char* key, const std::string& value) {
    if (value.empty()) return;
    w.Key(key);
    w.String(value.c_str(), rapidjson::SizeType(value.size()));
}

// Writes one node as an object and calls itself for the children, so it recurses as deep as the
// tree. What counts as unset differs by member: optionals by presence, strings by being empty,
// fontSize by not being above 0, itemsMargin by being negative.
void write(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const L& n) {
    w.StartObject();
    str(w, "type", n.type);
    str(w, "name", n.name);
    pair(w, "position", n.x, n.y);
    if (n.anchor) pair(w, "anchor", n.anchor->first, n.anchor->second);
    if (n.size) pair(w, "size", n.size->first, n.size->second);
    if (n.zOrder) {
        w.Key("zOrder");
        w.Int(*n.zOrder);
    }
    if (n.visible) {
        w.Key("visible");
        w.Bool(*n.visible);
    }
    if (n.touchEnabled) {
        w.Key("touchEnabled");
        w.Bool(*n.touchEnabled);
    }
    if (n.clipping) {
        w.Key("clipping");
        w.Bool(*n.clipping);
    }
    str(w, "image", n.image);
    str(w, "normal", n.normal);
    str(w, "pressed", n.pressed);
    str(w, "disabled", n.disabled);
    str(w, "title", n.title);
    str(w, "text", n.text);
    if (n.fontSize > 0) {
        w.Key("fontSize");
        w.Double(n.fontSize);
    }
    if (n.textColor) {
        w.Key("textColor");
        w.StartArray();
        for (int c : {n.textColor->r, n.textColor->g, n.textColor->b, n.textColor->a}) w.Int(c);
        w.EndArray();
    }
    str(w, "hAlign", n.hAlign);
    str(w, "vAlign", n.vAlign);
    str(w, "direction", n.direction);
    if (n.itemsMargin >= 0) {
        w.Key("itemsMargin");
        w.Double(n.itemsMargin);
    }
    // A leaf gets no "children" key at all instead of an empty array.
    if (!n.children.empty()) {
        w.Key("children");
        w.StartArray();
        for (const L& c : n.children) write(w, c);
        w.EndArray();
    }
    w.EndObject();
}

// The writer fills the buffer it was given, so the buffer is declared first and outlives it. The
// text is read only after write has returned, when the root object is closed.
std::string toText(const L& root) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    write(w, root);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

const Color kDark{70, 60, 80, 255};
const Color kGrey{142, 142, 142, 255};
const Color kPink{232, 80, 120, 255};
const Color kWhite{255, 255, 255, 255};

// The dress-up zone: the avatar stands on the background in the upper part (its feet at
// "NodeRole"); the lower part holds the type buttons and two rows of four dress cells.
L zoneScene() {
    constexpr float W = 720, H = 1280;
    constexpr float pageX = (W - LayoutMaker::kPageWidth) / 2, pageY = 24;
    // The pages end at 24 + 410 = 434, and the row of type buttons starts 12 above them, at 446.
    // Both follow the cell size in the header.
    const float listY = pageY + LayoutMaker::kPageHeight + 12;
    L root = node("ZoneScene").sized(W, H);
    root.add(sprite("SpBg", "ui/bg_01.png").at(W / 2, H / 2).z(-1));
    root.add(node("NodeRole").at(W / 2, 590));
    // Anchored at its top left corner, so the lines grow right and down from (24, 1256).
    L money = text("LabMoney", "gold:0 \n diamond:0 \n lollipop:0", 24, kDark).at(24, H - 24).anchored(0, 1);
    money.vAlign = "top";
    root.add(money);
    root.add(button("BtnBack", "ui/zone/btn_back").at(W - 64, H - 64).z(3));

    // Groups the lower part under one node left at the origin, so its children still use the
    // coordinates of the scene.
    L scroll = node("NodeScroll").z(3);
    scroll.add(sprite("SpPanel", "ui/zone/dress_panel.png").at(W / 2, 280).z(-1));
    L list = element("ListView", "ListBtn");
    list.at(10, listY).sized(W - 20, 92);
    list.direction = "horizontal";
    list.itemsMargin = 8;
    list.clipping = true;
    scroll.add(list);
    L pages = element("PageView", "PageDress");
    pages.at(pageX, pageY).sized(LayoutMaker::kPageWidth, LayoutMaker::kPageHeight);
    pages.clipping = true;
    scroll.add(pages);
    L buy = button("BtnBuy", "ui/zone/btn_buy").at(W - 70, 640);
    buy.disabled = "ui/zone/btn_buy_off.png";
    scroll.add(buy);
    scroll.add(button("BtnCapture", "ui/zone/btn_capture").at(W - 70, 770));
    // Lies 30 right of and 36 above the position of "BtnBuy" and starts hidden. Its picture and
    // number have no position of their own, so both fall on its origin.
    L badge = node("NodeBuy").at(W - 40, 676).z(2).hidden();
    badge.add(sprite("SpBadge", "ui/zone/badge_red.png"));
    L count = text("LabNum", "0", 22, kWhite);
    count.hAlign = "center";
    count.vAlign = "center";
    badge.add(count);
    scroll.add(badge);
    root.add(scroll);
    return root;
}

// A dress tile: content in (0, 0)…(w, h) around the "ImgBg" cell, so the icon node (anchor at
// its origin) placed at a cell's corner fills the cell.
L dressIcon(bool small) {
    // 170 x 200 for the large tile, 205 x 205 for the small one. The positions below are derived
    // from these, so one function serves both: "SpIcon" lands at (85, 112) or at (102.5, 114.5).
    const float w = small ? 205 : LayoutMaker::kCellWidth, h = small ? 205 : LayoutMaker::kCellHeight;
    const std::string suffix = small ? "_small" : "";
    L root = node(small ? "DressIconSmall" : "DressIcon").sized(w, h);
    root.add(imageView("ImgBg", "ui/common/icon_bg" + suffix + ".png").at(w / 2, h / 2).sized(w, h));
    root.add(imageView("ImgBgYellow", "ui/common/icon_bg" + suffix + "_yellow.png").at(w / 2, h / 2).z(3).hidden());
    root.add(imageView("SpRed", "ui/common/icon_selected.png").at(w - 24, h - 24).z(4).hidden());
    root.add(sprite("SpIcon", "ui/common/icon_default.png").at(w / 2, h / 2 + 12).z(1));
    root.add(sprite("SpSale", "ui/common/sale_default.png").at(26, h - 26).z(2).hidden());
    root.add(sprite("SpDay", "ui/common/day_mark.png").at(22, 46).z(2).hidden());
    root.add(sprite("SpDayIsHad", "ui/common/day_mark_had.png").at(22, 46).z(2).hidden());
    root.add(text("LabName", "", 20, kDark).at(w / 2, h - 18).z(2));
    L charm = text("LabCharm", "0", 18, kPink).at(w - 12, 46).anchored(1, 0.5).z(2);
    charm.hAlign = "right";
    root.add(charm);
    // This text and the next share one spot beside the marks at x 22, so showing both at once
    // would print one over the other. "LabForver" has no mark and starts further left, at 12.
    root.add(text("LabDay", "限时", 18, kGrey).at(40, 46).anchored(0, 0.5).z(2).hidden());
    root.add(text("LabDayIsHad", "剩余时间", 18, kGrey).at(40, 46).anchored(0, 0.5).z(2).hidden());
    root.add(text("LabForver", "永久", 18, kGrey).at(12, 46).anchored(0, 0.5).z(2).hidden());
    root.add(text("LabHad", "已拥有", 20, Color{63, 179, 107, 255}).at(w / 2, h / 12 + 8).z(2).hidden());
    return root;
}

// The checkout: tiles fill the middle of "background" (683 wide; the scroll view of seven or
// more tiles spans 24…659 by 230…650), totals and buttons below them.
L shopLayer() {
    constexpr float W = 683, H = 900;
    L root = node("ShopLayer").sized(W, H);
    // As large as the root and centred on it, so its children use the same coordinates they would
    // have on the root.
    L bg = imageView("background", "ui/pop/pop_bg.png").at(W / 2, H / 2).sized(W, H);
    L tip = text("tip", "", 30, kWhite).at(W / 2, H - 56);
    tip.hAlign = "center";
    bg.add(tip);
    // Centred: the charm total hangs from the middle of this text, 30 points past its half width.
    bg.add(text("charm", "魅力", 26, kDark).at(86, 190));
    bg.add(text("price", "价格", 26, kDark).at(340, 190).anchored(0, 0.5));
    bg.add(button("cancel", "ui/pop/btn_grey", "取消").at(190, 90));
    // Mirrors "cancel" about the middle: 683 - 190 = 493. With an empty title the text size and
    // colour are missing from the file as well.
    bg.add(button("buy", "ui/pop/btn_pink", "").at(W - 190, 90));
    root.add(bg);
    return root;
}

L shareLayer() {
    constexpr float W = 640, H = 900;
    L root = node("ShareLayer").sized(W, H);
    L bg = imageView("backgorund", "ui/pop/share_bg.png").at(W / 2, H / 2).sized(W, H);
    bg.add(text("title", "分享", 32, kWhite).at(W / 2, H - 56));
    // The two frames span 50 to 290 and 350 to 590, which leaves 50 free at both edges of the 640.
    bg.add(imageView("photo", "ui/pop/photo_frame.png").at(170, 500).sized(240, 400));
    bg.add(imageView("photo_2", "ui/pop/photo_frame.png").at(470, 500).sized(240, 400));
    // The last argument makes the normal picture serve for the pressed state too, so no "_on.png"
    // file is named for these three.
    bg.add(button("qq", "ui/pop/share_qq", "", false).at(150, 210));
    bg.add(button("weixin", "ui/pop/share_weixin", "", false).at(320, 210));
    bg.add(button("weibo", "ui/pop/share_weibo", "", false).at(490, 210));
    bg.add(button("cancel", "ui/pop/btn_grey", "取消").at(W / 2, 80));
    root.add(bg);
    return root;
}

}  // namespace

// Builds the trees anew on each call, so a caller that needs several texts does better to keep the
// map. The keys end in ".csb" while the values are JSON text.
std::map<std::string, std::string> LayoutMaker::layouts() {
    return {
        {"csb/ZoneScene/ZoneScene.csb", toText(zoneScene())},
        {"csb/Common/DressIcon.csb", toText(dressIcon(false))},
        {"csb/Common/DressIconSmall.csb", toText(dressIcon(true))},
        {"csb/PopLayer/ShopLayer.csb", toText(shopLayer())},
        {"csb/PopLayer/ShareLayer.csb", toText(shareLayer())},
    };
}

}  // namespace content
