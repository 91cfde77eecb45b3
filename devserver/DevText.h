#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <string>

// Text helpers shared by the devserver and the test driver that talks to it, so both write
// their JSON members and percent-encode query values in one way.
namespace devtext {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Any RapidJSON writer: the replies are compact, the content files pretty.
template <class Writer>
void key(Writer& w, const char* name) {
    w.Key(name);
}

template <class Writer>
void text(Writer& w, const char* name, const std::string& value) {
    w.Key(name);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

template <class Writer>
void number(Writer& w, const char* name, long long value) {
    w.Key(name);
    w.Int64(value);
}

// Everything but the unreserved characters of a URI becomes %XX.
inline std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace devtext
