#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

// One node of a parsed layout file: what the file says, nothing more. Parsed once per file and
// shared read-only; LayoutLoader builds a fresh node tree from it for every request.
struct LayoutNodeData {
    enum class Kind { Node, Sprite, ImageView, Button, Text, Panel, ListView, PageView, ScrollView };
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Center, Bottom };
    enum class Direction { Vertical, Horizontal, Both };

    Kind kind = Kind::Node;
    std::string name;
    int tag = -1;
    Vec2 position;
    std::optional<Vec2> anchor;  // unset: the kind's default
    std::optional<Size> size;    // unset: the picture's size for pictures, zero otherwise
    Vec2 scale{1, 1};
    float rotation = 0;
    bool visible = true;
    int zOrder = 0;
    uint8_t opacity = 255;
    Color3B color;
    std::optional<bool> touchEnabled;  // unset: the kind's default
    bool swallowTouches = true;

    std::string image;                          // Sprite, ImageView
    std::string normal, pressed, disabled;      // Button
    std::string title;                          // Button
    std::string text;                           // Text
    std::string fontName;                       // Button title, Text
    float fontSize = 24;                        // Button title, Text
    Color4B textColor;                          // Button title, Text
    HAlign hAlign = HAlign::Left;               // Text
    VAlign vAlign = VAlign::Top;                // Text
    Direction direction = Direction::Vertical;  // ListView, ScrollView
    float itemsMargin = 0;                      // ListView
    std::optional<Size> innerSize;              // ScrollView; unset: the size
    bool clipping = false;                      // Panel, ListView, PageView, ScrollView
    std::optional<Color4B> backgroundColor;     // Panel

    std::vector<LayoutNodeData> children;

    // The anchor a kind has when the file gives none: pictures and texts centre on their position.
    static Vec2 defaultAnchor(Kind kind);
    // Whether a kind reacts to touches when the file does not say.
    static bool defaultTouchEnabled(Kind kind);
    static bool isWidget(Kind kind);
};

}  // namespace engine
