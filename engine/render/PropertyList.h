#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

// A value of an XML property list: dict, array, string, integer, real, bool (date and data are
// kept as strings). Numbers convert both ways, since writers mix <integer> and <real>.
class PropertyList {
public:
    enum class Type { NONE, DICT, ARRAY, STRING, INTEGER, REAL, BOOL };

    using Parsed = Result<PropertyList>;

    // Parses the text of an XML property list. Fails, saying why, on malformed XML, a binary
    // property list or a document without a <plist> root.
    static Parsed parse(const std::string& text);

    Type type() const { return _type; }
    bool isDict() const { return _type == Type::DICT; }
    // Member of a dict; null when absent or when this is not a dict.
    const PropertyList* find(const std::string& key) const;
    const std::map<std::string, PropertyList>& dict() const { return _dict; }
    const std::vector<PropertyList>& array() const { return _array; }
    // Text of a string (or the written form of a number); "" otherwise.
    const std::string& string() const { return _string; }
    double number(double fallback = 0) const;
    bool boolean(bool fallback = false) const;

    // Convenience lookups on a dict with a fallback when the key is missing or of another type.
    std::string stringFor(const std::string& key, const std::string& fallback = "") const;
    double numberFor(const std::string& key, double fallback = 0) const;
    bool boolFor(const std::string& key, bool fallback = false) const;

private:
    friend class PropertyListReader;
    Type _type = Type::NONE;
    std::map<std::string, PropertyList> _dict;
    std::vector<PropertyList> _array;
    std::string _string;
    double _number = 0;
    bool _bool = false;
};

}  // namespace engine
