/*
 * Turns the text of an XML property list into a tree of PropertyList values and answers typed
 * lookups on it. Parsing builds a tinyxml2 document, checks its root, then walks the elements
 * recursively, each level filling a value that its parent moves into its own map or vector. The
 * first error stops the whole walk, and the half-built tree is dropped in favour of the message.
 * Names and text are copied into the values, so the result outlives the XML document.
 */
#include "engine/render/PropertyList.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

namespace engine {

// Builds values from XML elements; a class (not free functions) so it may fill private members.
class PropertyListReader {
public:
    static bool read(const tinyxml2::XMLElement* e, PropertyList& out, std::string& error, int depth) {
        // Nesting bound: atlases nest three levels; a hostile file must not exhaust the stack.
        if (depth > 64) {
            // The top value has depth 0, so depth 64 is still read and 65 is refused.
            error = "nesting too deep";
            return false;
        }
        const char* name = e->Name();
        // GetText gives null for an element without text, such as an empty <string>, which then
        // reads as "".
        const char* text = e->GetText() ? e->GetText() : "";
        if (!std::strcmp(name, "dict")) {
            out._type = PropertyList::Type::DICT;
            for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                if (std::strcmp(k->Name(), "key") != 0) {
                    error = std::string("expected <key> in <dict>, found <") + k->Name() + ">";
                    return false;
                }
                // Keys and values are siblings, so the loop takes them in pairs: k is the key and
                // v the element right after it.
                const tinyxml2::XMLElement* v = k->NextSiblingElement();
                if (!v) {
                    error = std::string("key \"") + (k->GetText() ? k->GetText() : "") + "\" has no value";
                    return false;
                }
                PropertyList value;
                if (!read(v, value, error, depth + 1)) return false;
                // A repeated key overwrites the earlier value, so the last one wins.
                out._dict[k->GetText() ? k->GetText() : ""] = std::move(value);
                // Steps onto the value, so that the loop's own advance lands on the next key.
                k = v;
            }
        } else if (!std::strcmp(name, "array")) {
            out._type = PropertyList::Type::ARRAY;
            for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
                PropertyList value;
                if (!read(v, value, error, depth + 1)) return false;
                out._array.push_back(std::move(value));
            }
        } else if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data")) {
            out._type = PropertyList::Type::STRING;
            out._string = text;
        } else if (!std::strcmp(name, "integer") || !std::strcmp(name, "real")) {
            // strcmp gives 0 on a match, so a nonzero result here means <integer>.
            out._type = std::strcmp(name, "real") ? PropertyList::Type::INTEGER : PropertyList::Type::REAL;
            out._string = text;
            char* end = nullptr;
            // The written text stays in _string beside the double, so digits a double can't hold
            // aren't lost. Only a text with no leading number fails: "12px" reads as 12.
            out._number = std::strtod(text, &end);
            if (end == text) {
                error = std::string("<") + name + "> holds \"" + text + "\"";
                return false;
            }
        } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
            out._type = PropertyList::Type::BOOL;
            out._bool = name[0] == 't';
        } else {
            error = std::string("unknown element <") + name + ">";
            return false;
        }
        return true;
    }
};

PropertyList::Parsed PropertyList::parse(const std::string& text) {
    std::string why;
    auto fail = [](const std::string& message) { return Parsed::failure(message); };
    if (text.compare(0, 6, "bplist") == 0) return fail("binary property lists are not supported");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return fail(std::string("malformed XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : ""));
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), "plist") != 0) return fail("no <plist> root element");
    // Only the first element under the root is read; later siblings are ignored.
    const tinyxml2::XMLElement* top = root->FirstChildElement();
    if (!top) return fail("empty <plist>");
    PropertyList out;
    if (!PropertyListReader::read(top, out, why, 0)) return fail(why);
    return Parsed(std::move(out));
}

// The pointer refers into this dict's own map, so it must not be used after this value is
// destroyed.
const PropertyList* PropertyList::find(const std::string& key) const {
    if (_type != Type::DICT) return nullptr;
    auto it = _dict.find(key);
    return it == _dict.end() ? nullptr : &it->second;
}

double PropertyList::number(double fallback) const {
    if (_type == Type::INTEGER || _type == Type::REAL) return _number;
    if (_type == Type::BOOL) return _bool ? 1 : 0;
    if (_type == Type::STRING) {
        char* end = nullptr;
        const double v = std::strtod(_string.c_str(), &end);
        // strtod leaves end at the start when it converts nothing, so "abc" gives the fallback
        // while "0" gives a real 0.
        return end == _string.c_str() ? fallback : v;
    }
    return fallback;
}

bool PropertyList::boolean(bool fallback) const {
    if (_type == Type::BOOL) return _bool;
    if (_type == Type::INTEGER || _type == Type::REAL) return _number != 0;
    // The match is exact and case-sensitive; any other string, "yes" included, is false rather
    // than the fallback.
    if (_type == Type::STRING) return _string == "true" || _string == "YES" || _string == "1";
    return fallback;
}

std::string PropertyList::stringFor(const std::string& key, const std::string& fallback) const {
    const PropertyList* v = find(key);
    // Numbers answer with their text as written, so "1.50" keeps its last zero; a bool gives the
    // fallback.
    return v && (v->_type == Type::STRING || v->_type == Type::INTEGER || v->_type == Type::REAL) ? v->_string
                                                                                                  : fallback;
}

double PropertyList::numberFor(const std::string& key, double fallback) const {
    const PropertyList* v = find(key);
    return v ? v->number(fallback) : fallback;
}

bool PropertyList::boolFor(const std::string& key, bool fallback) const {
    const PropertyList* v = find(key);
    return v ? v->boolean(fallback) : fallback;
}

}  // namespace engine
