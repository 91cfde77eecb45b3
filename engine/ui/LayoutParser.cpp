/*
 * Checks a JSON text and turns it into a LayoutNodeData tree. parse hands the document to
 * readNode, which reads the type, then the members through readCommon, then the children through
 * readChildren, which calls readNode again. A single Failure is passed down the whole walk;
 * readers answer false on a fault, and that false travels straight back up to parse. Member paths
 * are built along the way, so the message names the exact place.
 */
#include "engine/ui/LayoutParser.h"

#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/JsonReader.h"

namespace engine {

namespace {

using Value = rapidjson::Value;
using Data = LayoutNodeData;

// Children nest by recursion; a bound keeps a hostile or broken file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Carries the first failure out of the walk; every reader stops as soon as one is recorded.
struct Failure {
    // Empty means no failure so far.
    std::string message;
    bool failed() const { return !message.empty(); }
    // Keeps the first message and always answers false, so a reader can report and leave in one
    // return. For the path children[1].tag and an integer fault the text is: "children[1].tag"
    // must be an integer.
    bool fail(const std::string& path, const std::string& what) {
        if (message.empty()) message = "\"" + path + "\" " + what;
        return false;
    }
};

// The root has an empty prefix, so its members get no leading dot: "tag" at the root,
// "children[1].tag" further down.
std::string memberPath(const std::string& prefix, const char* member) {
    return prefix.empty() ? std::string(member) : prefix + "." + member;
}

bool readText(const Value& v, const std::string& path, std::string& out, Failure& f) {
    if (!v.IsString()) return f.fail(path, "must be text");
    // The explicit length keeps text that contains a zero character whole.
    out.assign(v.GetString(), v.GetStringLength());
    return true;
}

bool readInt(const Value& v, const std::string& path, int& out, Failure& f) {
    // IsInt is false for 3.0 and for values outside the 32-bit range, so both are refused rather
    // than rounded or cut.
    if (!v.IsInt()) return f.fail(path, "must be an integer");
    out = v.GetInt();
    return true;
}

// A number that stays finite as a float: past the float range it would become an infinity.
bool isFloat(const Value& v) {
    // IsNumber must come first, as GetDouble may only be called on a number. 1e39 is finite as a
    // double but beyond the float maximum of about 3.4e38, so it is refused.
    return v.IsNumber() && std::isfinite(v.GetDouble()) &&
           std::fabs(v.GetDouble()) <= std::numeric_limits<float>::max();
}

bool readNumber(const Value& v, const std::string& path, float& out, Failure& f) {
    if (!isFloat(v)) return f.fail(path, "must be a number");
    out = static_cast<float>(v.GetDouble());
    return true;
}

bool readBool(const Value& v, const std::string& path, bool& out, Failure& f) {
    if (!v.IsBool()) return f.fail(path, "must be true or false");
    out = v.GetBool();
    return true;
}

bool readByte(const Value& v, const std::string& path, uint8_t& out, Failure& f) {
    // The range is tested on the int before the cast, which would turn 256 into 0.
    if (!v.IsInt() || v.GetInt() < 0 || v.GetInt() > 255) return f.fail(path, "must be an integer 0-255");
    out = static_cast<uint8_t>(v.GetInt());
    return true;
}

// A fixed-length array of finite numbers, e.g. [x, y].
bool readNumbers(const Value& v, const std::string& path, const char* shape, float* out, unsigned count,
                 bool nonNegative, Failure& f) {
    // The length must match exactly; [1, 2, 3] is no position. The shape text goes into the
    // message unchanged, so it should describe what count and nonNegative demand.
    if (!v.IsArray() || v.Size() != count) return f.fail(path, std::string("must be ") + shape);
    for (unsigned i = 0; i < count; ++i) {
        const Value& e = v[i];
        if (!isFloat(e) || (nonNegative && e.GetDouble() < 0)) {
            return f.fail(path, std::string("must be ") + shape);
        }
        // Elements before a faulty one have already been written, so callers pass a local array
        // and copy it out only on success.
        out[i] = static_cast<float>(e.GetDouble());
    }
    return true;
}

bool readVec2(const Value& v, const std::string& path, const char* shape, Vec2& out, Failure& f) {
    float n[2];
    if (!readNumbers(v, path, shape, n, 2, false, f)) return false;
    out = Vec2(n[0], n[1]);
    return true;
}

bool readSize(const Value& v, const std::string& path, Size& out, Failure& f) {
    float n[2];
    if (!readNumbers(v, path, "[w, h] of numbers >= 0", n, 2, true, f)) return false;
    out = Size(n[0], n[1]);
    return true;
}

bool readColorBytes(const Value& v, const std::string& path, const char* shape, uint8_t* out, unsigned count,
                    Failure& f) {
    if (!v.IsArray() || v.Size() != count) return f.fail(path, std::string("must be ") + shape);
    for (unsigned i = 0; i < count; ++i) {
        // Same order as in readByte: type, then range, then the narrowing cast.
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255) {
            return f.fail(path, std::string("must be ") + shape);
        }
        out[i] = static_cast<uint8_t>(v[i].GetInt());
    }
    return true;
}

bool readColor3(const Value& v, const std::string& path, Color3B& out, Failure& f) {
    uint8_t c[3];
    if (!readColorBytes(v, path, "[r, g, b] of integers 0-255", c, 3, f)) return false;
    out = Color3B(c[0], c[1], c[2]);
    return true;
}

bool readColor4(const Value& v, const std::string& path, Color4B& out, Failure& f) {
    uint8_t c[4];
    if (!readColorBytes(v, path, "[r, g, b, a] of integers 0-255", c, 4, f)) return false;
    out = Color4B(c[0], c[1], c[2], c[3]);
    return true;
}

// Looks a word up in a table of (word, value); fails naming the accepted words.
template <typename T, size_t N>
bool readWord(const Value& v, const std::string& path, const std::pair<const char*, T> (&table)[N], T& out,
              Failure& f) {
    std::string accepted;
    for (const auto& entry : table) {
        // The match is exact, including case: "Left" is not "left". A value that is not text
        // matches no entry and gets the same message.
        if (v.IsString() && v.GetString() == std::string(entry.first)) {
            out = entry.second;
            return true;
        }
        // Builds the list for the message as it goes, such as "left, center, right"; it is used
        // only if no entry matches.
        accepted += accepted.empty() ? entry.first : std::string(", ") + entry.first;
    }
    return f.fail(path, "must be one of " + accepted);
}

// The words a file may use for "type". A new kind needs an entry here and a case in LayoutLoader's
// makeNode, which answers null for kinds it does not handle.
const std::pair<const char*, Data::Kind> kKinds[] = {
    {"Node", Data::Kind::Node},         {"Sprite", Data::Kind::Sprite},     {"ImageView", Data::Kind::ImageView},
    {"Button", Data::Kind::Button},     {"Text", Data::Kind::Text},         {"Panel", Data::Kind::Panel},
    {"ListView", Data::Kind::ListView}, {"PageView", Data::Kind::PageView}, {"ScrollView", Data::Kind::ScrollView},
};
const std::pair<const char*, Data::HAlign> kHAligns[] = {
    {"left", Data::HAlign::Left}, {"center", Data::HAlign::Center}, {"right", Data::HAlign::Right}};
const std::pair<const char*, Data::VAlign> kVAligns[] = {
    {"top", Data::VAlign::Top}, {"center", Data::VAlign::Center}, {"bottom", Data::VAlign::Bottom}};
const std::pair<const char*, Data::Direction> kDirections[] = {{"horizontal", Data::Direction::Horizontal},
                                                               {"vertical", Data::Direction::Vertical},
                                                               {"both", Data::Direction::Both}};

// Reads member `name` of `obj` with `read` when present; absent members keep their default.
template <typename Reader>
bool optional(const Value& obj, const char* name, const std::string& prefix, Reader read) {
    // Absent is not the same as null: a member written as null is found, passed to the reader and
    // refused for its type.
    auto it = obj.FindMember(name);
    if (it == obj.MemberEnd()) return true;
    return read(it->value, memberPath(prefix, name));
}

// Declared ahead because readChildren and readNode call each other.
bool readNode(const Value& obj, const std::string& prefix, int depth, Data& out, Failure& f);

// Reads every member whatever the node's kind, so a wrong type fails the file even where the kind
// has no use for that member. Names that are not asked for here are ignored.
bool readCommon(const Value& o, const std::string& p, Data& d, Failure& f) {
    auto text = [&](const char* n, std::string& s) {
        return optional(o, n, p, [&](const Value& v, const std::string& q) { return readText(v, q, s, f); });
    };
    auto integer = [&](const char* n, int& i) {
        return optional(o, n, p, [&](const Value& v, const std::string& q) { return readInt(v, q, i, f); });
    };
    auto number = [&](const char* n, float& x) {
        return optional(o, n, p, [&](const Value& v, const std::string& q) { return readNumber(v, q, x, f); });
    };
    auto boolean = [&](const char* n, bool& b) {
        return optional(o, n, p, [&](const Value& v, const std::string& q) { return readBool(v, q, b, f); });
    };
    auto vec2 = [&](const char* n, const char* shape, Vec2& x) {
        return optional(o, n, p, [&](const Value& v, const std::string& q) { return readVec2(v, q, shape, x, f); });
    };
    auto size = [&](const char* n, std::optional<Size>& s) {
        return optional(o, n, p, [&](const Value& v, const std::string& q) {
            // Read into a local first, so the optional stays unset unless a valid size was given.
            Size value;
            if (!readSize(v, q, value, f)) return false;
            s = value;
            return true;
        });
    };
    Vec2 anchor;
    // Presence is noted apart from the value, because an explicit [0, 0] must override the kind's
    // default anchor while a missing member must not. touchEnabled needs the same for an explicit
    // false.
    bool hasAnchor = o.HasMember("anchor");
    bool touch = false;
    bool hasTouch = o.HasMember("touchEnabled");
    std::optional<Color4B> background;
    // The chain stops at the first reader that fails. With several faults in one node, the one
    // reported follows this order, not the order in the file.
    bool ok =
        text("name", d.name) && integer("tag", d.tag) && vec2("position", "[x, y] of numbers", d.position) &&
        vec2("anchor", "[ax, ay] of numbers", anchor) && size("size", d.size) &&
        vec2("scale", "[sx, sy] of numbers", d.scale) && number("rotation", d.rotation) &&
        boolean("visible", d.visible) && integer("zOrder", d.zOrder) &&
        optional(o, "opacity", p, [&](const Value& v, const std::string& q) { return readByte(v, q, d.opacity, f); }) &&
        optional(o, "color", p, [&](const Value& v, const std::string& q) { return readColor3(v, q, d.color, f); }) &&
        boolean("touchEnabled", touch) && boolean("swallowTouches", d.swallowTouches) && text("image", d.image) &&
        text("normal", d.normal) && text("pressed", d.pressed) && text("disabled", d.disabled) &&
        text("title", d.title) && text("text", d.text) && text("fontName", d.fontName) &&
        number("fontSize", d.fontSize) &&
        optional(o, "textColor", p,
                 [&](const Value& v, const std::string& q) { return readColor4(v, q, d.textColor, f); }) &&
        optional(o, "hAlign", p,
                 [&](const Value& v, const std::string& q) { return readWord(v, q, kHAligns, d.hAlign, f); }) &&
        optional(o, "vAlign", p,
                 [&](const Value& v, const std::string& q) { return readWord(v, q, kVAligns, d.vAlign, f); }) &&
        optional(o, "direction", p,
                 [&](const Value& v, const std::string& q) { return readWord(v, q, kDirections, d.direction, f); }) &&
        number("itemsMargin", d.itemsMargin) && size("innerSize", d.innerSize) && boolean("clipping", d.clipping) &&
        optional(o, "backgroundColor", p, [&](const Value& v, const std::string& q) {
            Color4B c;
            if (!readColor4(v, q, c, f)) return false;
            background = c;
            return true;
        });
    if (!ok) return false;
    // The default of 24 passes, so this only stops a size given as zero or less.
    if (d.fontSize <= 0) return f.fail(memberPath(p, "fontSize"), "must be a number > 0");
    if (hasAnchor) d.anchor = anchor;
    if (hasTouch) d.touchEnabled = touch;
    // Stays unset when the file gives no colour, which leaves the panel without a background.
    d.backgroundColor = background;
    return true;
}

bool readChildren(const Value& o, const std::string& p, int depth, Data& d, Failure& f) {
    auto it = o.FindMember("children");
    if (it == o.MemberEnd()) return true;
    const std::string path = memberPath(p, "children");
    if (!it->value.IsArray()) return f.fail(path, "must be an array of nodes");
    // Sized once, so adding children does not move the ones already read.
    d.children.reserve(it->value.Size());
    for (unsigned i = 0; i < it->value.Size(); ++i) {
        Data child;
        // The index becomes part of the prefix, so the second child of the first child is
        // "children[0].children[1]". The child is read completely before its kind is checked
        // against the parent, so a fault inside it is reported first.
        if (!readNode(it->value[i], path + "[" + std::to_string(i) + "]", depth + 1, child, f)) return false;
        // Pages of a page view are panels: anything else has no place to go.
        if (d.kind == Data::Kind::PageView && child.kind != Data::Kind::Panel) {
            // LayoutLoader builds Panel as a Layout, which is what its attach needs to add a page.
            return f.fail(path + "[" + std::to_string(i) + "].type", "must be Panel inside a PageView");
        }
        // Items of a list are laid out as widgets; a plain node or sprite has no item behaviour.
        if (d.kind == Data::Kind::ListView && !Data::isWidget(child.kind)) {
            return f.fail(path + "[" + std::to_string(i) + "].type", "must be a widget kind inside a ListView");
        }
        d.children.push_back(std::move(child));
    }
    return true;
}

bool readNode(const Value& obj, const std::string& prefix, int depth, Data& out, Failure& f) {
    const std::string self = prefix.empty() ? "(root)" : prefix;
    // Checked before anything else in the node is read. The root is depth 0, so depth 64 is still
    // accepted and 65 is refused.
    if (depth > kMaxDepth) return f.fail(self, "nests deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!obj.IsObject()) return f.fail(self, "must be an object");
    auto type = obj.FindMember("type");
    if (type == obj.MemberEnd()) return f.fail(memberPath(prefix, "type"), "is missing");
    // The kind has to be known before readChildren runs, as the rules for children depend on it.
    if (!readWord(type->value, memberPath(prefix, "type"), kKinds, out.kind, f)) return false;
    return readCommon(obj, prefix, out, f) && readChildren(obj, prefix, depth, out, f);
}

}  // namespace

LayoutParser::Parsed LayoutParser::parse(const std::string& json) {
    JsonReader::Parsed parsed = JsonReader::parse(json);
    if (!parsed) return Parsed::failure("is not JSON (" + parsed.error().describe() + ")");
    // Belongs to the parse result and ends with this call; the readers copy texts into strings, so
    // the returned tree does not refer to it.
    const rapidjson::Document& doc = parsed.value();
    auto root = std::make_shared<LayoutNodeData>();
    Failure failure;
    // A failure drops the half-filled tree; the caller gets only the message.
    if (!readNode(doc, "", 0, *root, failure)) return Parsed::failure(failure.message);
    return Parsed(std::move(root));
}

}  // namespace engine
