/*
 * Feeds JSON text to LayoutParser::parse and checks either the LayoutNodeData tree that comes back
 * or the error message. The tests share one helper that turns a failed parse into a null pointer
 * plus its message, so they check the pointer before they read any node. Together they pin down
 * the values read, the fallbacks for absent members, the defaults that depend on the node kind,
 * the refusals and two separate nesting limits. Expected messages are matched as fragments, so
 * rewording the parser's errors can break these tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/LayoutParser.h"

namespace {

using engine::LayoutNodeData;
using engine::LayoutParser;
using Kind = LayoutNodeData::Kind;

// The parser's answer, with its error (when any) in `error`.
std::shared_ptr<const LayoutNodeData> parse(const std::string& json, std::string* error) {
    LayoutParser::Parsed parsed = LayoutParser::parse(json);
    // A null `error` means the caller does not want the message. Otherwise the string is
    // overwritten on success too, so one string can serve several calls without keeping an older
    // message.
    if (error) *error = parsed.error();
    // The returned pointer shares ownership of the tree, which therefore stays valid after
    // `parsed` goes out of scope.
    return parsed ? *parsed : nullptr;
}

// The root carries the general and panel members, and its four children add those of the text,
// button and scrolling kinds. Where the next test checks a default, the value here differs from
// it, so a member the parser skipped shows up as a mismatch. The unknown "comment" member must be
// passed over without failing the parse.
TEST(LayoutParser, ReadsEveryMemberOfANode) {
    const char* json = R"({
        "type": "Panel", "name": "Root", "tag": 7, "position": [10, 20.5], "anchor": [0.25, 1],
        "size": [300, 200], "scale": [2, -1], "rotation": 45, "visible": false, "zOrder": -3,
        "opacity": 128, "color": [1, 2, 3], "touchEnabled": true, "swallowTouches": false,
        "clipping": true, "backgroundColor": [10, 20, 30, 40], "comment": "ignored",
        "children": [
            {"type": "Text", "name": "Label", "text": "hello", "fontName": "Sans", "fontSize": 18,
             "textColor": [255, 0, 0, 128], "hAlign": "right", "vAlign": "bottom"},
            {"type": "Button", "normal": "n.png", "pressed": "p.png", "disabled": "d.png", "title": "Go"},
            {"type": "ScrollView", "direction": "both", "innerSize": [500, 600]},
            {"type": "ListView", "direction": "horizontal", "itemsMargin": 4.5}
        ]
    })";
    std::string error;
    auto root = parse(json, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->kind, Kind::Panel);
    EXPECT_EQ(root->name, "Root");
    EXPECT_EQ(root->tag, 7);
    EXPECT_EQ(root->position, engine::Vec2(10, 20.5f));
    // Anchor and size can be empty, so their presence is asserted before they are dereferenced. An
    // EXPECT would carry on and read an empty value.
    ASSERT_TRUE(root->anchor);
    EXPECT_EQ(*root->anchor, engine::Vec2(0.25f, 1));
    ASSERT_TRUE(root->size);
    EXPECT_EQ(*root->size, engine::Size(300, 200));
    EXPECT_EQ(root->scale, engine::Vec2(2, -1));
    EXPECT_FLOAT_EQ(root->rotation, 45);
    EXPECT_FALSE(root->visible);
    EXPECT_EQ(root->zOrder, -3);
    EXPECT_EQ(root->opacity, 128);
    EXPECT_EQ(root->color, engine::Color3B(1, 2, 3));
    // Compared as an optional, so an unset value fails just as a stored false would.
    EXPECT_EQ(root->touchEnabled, std::optional<bool>(true));
    EXPECT_FALSE(root->swallowTouches);
    EXPECT_TRUE(root->clipping);
    EXPECT_EQ(root->backgroundColor, std::optional<engine::Color4B>(engine::Color4B(10, 20, 30, 40)));
    // The lines below index into children, so a wrong count has to end the test here.
    ASSERT_EQ(root->children.size(), 4u);

    const LayoutNodeData& text = root->children[0];
    EXPECT_EQ(text.kind, Kind::Text);
    EXPECT_EQ(text.text, "hello");
    EXPECT_EQ(text.fontName, "Sans");
    EXPECT_FLOAT_EQ(text.fontSize, 18);
    EXPECT_EQ(text.textColor, engine::Color4B(255, 0, 0, 128));
    EXPECT_EQ(text.hAlign, LayoutNodeData::HAlign::Right);
    EXPECT_EQ(text.vAlign, LayoutNodeData::VAlign::Bottom);

    const LayoutNodeData& button = root->children[1];
    EXPECT_EQ(button.normal, "n.png");
    EXPECT_EQ(button.pressed, "p.png");
    EXPECT_EQ(button.disabled, "d.png");
    EXPECT_EQ(button.title, "Go");

    EXPECT_EQ(root->children[2].direction, LayoutNodeData::Direction::Both);
    EXPECT_EQ(root->children[2].innerSize, std::optional<engine::Size>(engine::Size(500, 600)));
    EXPECT_EQ(root->children[3].direction, LayoutNodeData::Direction::Horizontal);
    EXPECT_FLOAT_EQ(root->children[3].itemsMargin, 4.5f);
}

// "type" is the one member given, which also shows that it alone is enough for a valid file. The
// missing error argument exercises the helper's null case.
TEST(LayoutParser, LeavesDefaultsForAbsentMembers) {
    auto root = parse(R"({"type": "Node"})", nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "");
    EXPECT_EQ(root->tag, -1);
    EXPECT_EQ(root->position, engine::Vec2(0, 0));
    // Anchor and size stay empty instead of taking a fixed value, so a user of the tree can tell
    // "not given" from an explicit [0, 0].
    EXPECT_FALSE(root->anchor);
    EXPECT_FALSE(root->size);
    EXPECT_EQ(root->scale, engine::Vec2(1, 1));
    EXPECT_TRUE(root->visible);
    EXPECT_EQ(root->opacity, 255);
    EXPECT_EQ(root->color, engine::Color3B(255, 255, 255));
    EXPECT_FALSE(root->touchEnabled);
    EXPECT_TRUE(root->swallowTouches);
    // Text and scrolling members have their defaults even on a plain Node, because one struct
    // serves the different kinds.
    EXPECT_FLOAT_EQ(root->fontSize, 24);
    EXPECT_EQ(root->textColor, engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(root->hAlign, LayoutNodeData::HAlign::Left);
    EXPECT_EQ(root->vAlign, LayoutNodeData::VAlign::Top);
    EXPECT_EQ(root->direction, LayoutNodeData::Direction::Vertical);
    EXPECT_FALSE(root->backgroundColor);
    EXPECT_TRUE(root->children.empty());
}

// Anchor and touch defaults depend on the kind and come from static functions, not from the parsed
// node. Sprite, ImageView, Button and Text are anchored at their middle, the others in this table
// at the bottom-left. Button and the three scrolling kinds take touches by default. A new kind
// needs its own row here.
TEST(LayoutParser, KindDefaults) {
    struct Case {
        Kind kind;
        engine::Vec2 anchor;
        bool touch;
    };
    const Case cases[] = {
        {Kind::Node, {0, 0}, false},        {Kind::Sprite, {0.5f, 0.5f}, false}, {Kind::ImageView, {0.5f, 0.5f}, false},
        {Kind::Button, {0.5f, 0.5f}, true}, {Kind::Text, {0.5f, 0.5f}, false},   {Kind::Panel, {0, 0}, false},
        {Kind::ListView, {0, 0}, true},     {Kind::PageView, {0, 0}, true},      {Kind::ScrollView, {0, 0}, true},
    };
    for (const Case& c : cases) {
        // A failure names the kind by its enum number, not by its name.
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(LayoutNodeData::defaultAnchor(c.kind), c.anchor);
        EXPECT_EQ(LayoutNodeData::defaultTouchEnabled(c.kind), c.touch);
    }
}

// Each broken file must fail as a whole, and the message must name the member at fault.
TEST(LayoutParser, RejectsBrokenFilesNamingTheMember) {
    struct Case {
        const char* json;
        // A fragment that must occur somewhere in the message. Where it holds only the quoted
        // member name, the rest of the wording is free to change.
        const char* mentions;
    };
    // The first rows break the text or the root itself, the later ones a single member. Several
    // sit right at a limit: opacity 256 is one above the range, and fontSize 0 fails because the
    // size must be greater than zero, while a width or height of 0 is allowed. A fault in a child
    // is reported by its path from the root, such as children[1].tag for the second child. The
    // 0xFF byte can never occur in UTF-8, so that text is refused as not being JSON.
    const Case cases[] = {
        {"", "not JSON"},
        {"{\"type\": \"Node\",}", "not JSON"},
        {"[1, 2]", "(root)"},
        {"{\"name\": \"x\"}", "\"type\" is missing"},
        {"{\"type\": \"Widget\"}", "\"type\" must be one of Node, Sprite"},
        {"{\"type\": 3}", "\"type\""},
        {"{\"type\": \"Node\", \"name\": 5}", "\"name\" must be text"},
        {"{\"type\": \"Node\", \"tag\": 1.5}", "\"tag\" must be an integer"},
        {"{\"type\": \"Node\", \"position\": [1]}", "\"position\" must be [x, y]"},
        {"{\"type\": \"Node\", \"position\": [1, \"2\"]}", "\"position\""},
        {"{\"type\": \"Node\", \"anchor\": {\"x\": 0}}", "\"anchor\""},
        {"{\"type\": \"Node\", \"size\": [-1, 2]}", "\"size\" must be [w, h] of numbers >= 0"},
        {"{\"type\": \"Node\", \"scale\": 2}", "\"scale\""},
        {"{\"type\": \"Node\", \"rotation\": \"90\"}", "\"rotation\" must be a number"},
        {"{\"type\": \"Node\", \"visible\": 1}", "\"visible\" must be true or false"},
        {"{\"type\": \"Node\", \"zOrder\": true}", "\"zOrder\""},
        {"{\"type\": \"Node\", \"opacity\": 256}", "\"opacity\" must be an integer 0-255"},
        {"{\"type\": \"Node\", \"color\": [1, 2]}", "\"color\" must be [r, g, b]"},
        {"{\"type\": \"Node\", \"color\": [1, 2, 300]}", "\"color\""},
        {"{\"type\": \"Button\", \"touchEnabled\": \"yes\"}", "\"touchEnabled\""},
        {"{\"type\": \"Button\", \"swallowTouches\": null}", "\"swallowTouches\""},
        {"{\"type\": \"Sprite\", \"image\": [\"a.png\"]}", "\"image\" must be text"},
        {"{\"type\": \"Button\", \"pressed\": 1}", "\"pressed\""},
        {"{\"type\": \"Text\", \"fontSize\": 0}", "\"fontSize\" must be a number > 0"},
        {"{\"type\": \"Text\", \"textColor\": [1, 2, 3]}", "\"textColor\" must be [r, g, b, a]"},
        {"{\"type\": \"Text\", \"hAlign\": \"middle\"}", "\"hAlign\" must be one of left, center, right"},
        {"{\"type\": \"Text\", \"vAlign\": \"up\"}", "\"vAlign\""},
        {"{\"type\": \"ListView\", \"direction\": \"diagonal\"}", "\"direction\""},
        {"{\"type\": \"ListView\", \"itemsMargin\": \"4\"}", "\"itemsMargin\""},
        {"{\"type\": \"ScrollView\", \"innerSize\": [1, 2, 3]}", "\"innerSize\""},
        {"{\"type\": \"Panel\", \"clipping\": \"no\"}", "\"clipping\""},
        {"{\"type\": \"Panel\", \"backgroundColor\": \"#fff\"}", "\"backgroundColor\""},
        {"{\"type\": \"Node\", \"children\": {}}", "\"children\" must be an array"},
        {"{\"type\": \"Node\", \"children\": [5]}", "\"children[0]\" must be an object"},
        {"{\"type\": \"Node\", \"children\": [{\"type\": \"Node\"}, {\"type\": \"Node\", \"tag\": \"x\"}]}",
         "\"children[1].tag\""},
        {"{\"type\": \"Node\", \"children\": [{\"type\": \"Node\", \"children\": [{\"type\": \"Box\"}]}]}",
         "\"children[0].children[0].type\""},
        {"{\"type\": \"PageView\", \"children\": [{\"type\": \"Button\"}]}", "\"children[0].type\" must be Panel"},
        {"{\"type\": \"ListView\", \"children\": [{\"type\": \"Sprite\"}]}", "\"children[0].type\" must be a widget"},
        {"{\"type\": \"Sprite\", \"name\": \"\xff\"}", "not JSON"},
        // Finite doubles past the float range would arrive as infinities.
        {"{\"type\": \"Text\", \"fontSize\": 1e300}", "\"fontSize\" must be a number"},
        {"{\"type\": \"Node\", \"size\": [1e39, 2]}", "\"size\" must be [w, h]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // The helper gives null for a refused file, so no partly built tree can reach the caller.
        EXPECT_FALSE(parse(c.json, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(LayoutParser, BoundsNestingDepth) {
    // Wraps one innermost node in `levels` parents, so nested(0) is a single node and nested(60)
    // is 61 nodes deep. Each parent opens an object and an array, which makes the text 2 * levels
    // + 1 brackets deep.
    auto nested = [](int levels) {
        std::string json;
        for (int i = 0; i < levels; ++i) json += "{\"type\": \"Node\", \"children\": [";
        json += "{\"type\": \"Node\"}";
        for (int i = 0; i < levels; ++i) json += "]}";
        return json;
    };
    // 61 nodes stay under the limit of 64. The exact edge is not probed.
    EXPECT_TRUE(parse(nested(60), nullptr));
    std::string error;
    // 200 parents make 401 open brackets, still below the reader's 512, so this text gets past the
    // reader and meets the parser's own limit on nodes.
    EXPECT_FALSE(parse(nested(200), &error));
    EXPECT_NE(error.find("nests deeper than 64 levels"), std::string::npos) << error;
    // Far deeper texts are refused by the reader before any tree is built.
    EXPECT_FALSE(parse(nested(150000), &error));
    // The different wording shows which of the two limits refused the text.
    EXPECT_NE(error.find("is not JSON (nesting deeper than 512 levels"), std::string::npos) << error;
}

}  // namespace
