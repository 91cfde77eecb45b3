#include "engine/base/JsonReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// The recursive parse: the handler refuses the container past the limit before the parser
// descends into it, so recursion stays within maxDepth levels, and it costs a fifth less than
// RapidJSON's iterative parse. Encoding is checked by firstInvalidUtf8, faster than the flag.
constexpr unsigned kFlags = rapidjson::kParseDefaultFlags;

// Forwards every event to the document and refuses to open a container past the limit.
class DepthLimitedHandler {
public:
    DepthLimitedHandler(rapidjson::Document& doc, unsigned maxDepth, bool checkSurrogates)
        : _doc(doc), _maxDepth(maxDepth), _checkSurrogates(checkSurrogates) {}

    bool Null() { return _doc.Null(); }
    bool Bool(bool b) { return _doc.Bool(b); }
    bool Int(int i) { return _doc.Int(i); }
    bool Uint(unsigned i) { return _doc.Uint(i); }
    bool Int64(int64_t i) { return _doc.Int64(i); }
    bool Uint64(uint64_t i) { return _doc.Uint64(i); }
    // RapidJSON lets some overflowing numbers through as infinities (9e308, 1.8e308); a tree must
    // hold only what a writer can write back, so they fail like the numbers it refuses itself.
    bool Double(double d) {
        if (!std::isfinite(d)) {
            _numberTooBig = true;
            return false;
        }
        return _doc.Double(d);
    }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return _doc.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return text(s, n) && _doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return text(s, n) && _doc.Key(s, n, copy); }
    bool StartObject() { return open() && _doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --_depth;
        return _doc.EndObject(members);
    }
    bool StartArray() { return open() && _doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --_depth;
        return _doc.EndArray(elements);
    }

    bool tooDeep() const { return _tooDeep; }
    bool loneSurrogate() const { return _loneSurrogate; }
    bool numberTooBig() const { return _numberTooBig; }

private:
    // The input's bytes are valid UTF-8 (the encoding check), but RapidJSON decodes the escape of
    // a lone low surrogate ("\udc00") into the bytes of a surrogate, which no UTF-8 reader takes:
    // a tree holding it would be written out as a text that no longer parses.
    bool text(const char* s, rapidjson::SizeType n) {
        if (!_checkSurrogates) return true;
        for (const char* p = static_cast<const char*>(std::memchr(s, 0xED, n)); p;
             p = static_cast<const char*>(std::memchr(p + 1, 0xED, n - size_t(p + 1 - s)))) {
            if (p + 1 < s + n && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0) {
                _loneSurrogate = true;
                return false;
            }
        }
        return true;
    }

    bool open() {
        if (++_depth > _maxDepth) {
            _tooDeep = true;
            return false;
        }
        return true;
    }

    rapidjson::Document& _doc;
    unsigned _maxDepth;
    bool _checkSurrogates;
    unsigned _depth = 0;
    bool _tooDeep = false;
    bool _numberTooBig = false;
    bool _loneSurrogate = false;
};

// Whether the text escapes a low surrogate ("\udc00" to "\udfff") anywhere: only then can a
// decoded string hold one alone, so only then are strings looked at.
bool escapesLowSurrogate(const char* text, size_t length) {
    const char* end = text + length;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)))); ++p) {
        if (end - p >= 4 && p[1] == 'u' && (p[2] == 'd' || p[2] == 'D') &&
            ((p[3] >= 'c' && p[3] <= 'f') || (p[3] >= 'C' && p[3] <= 'F')))
            return true;
        // An escaped backslash is skipped whole, so that its second half starts nothing.
        if (end - p >= 2 && p[1] == '\\') ++p;
    }
    return false;
}

// Offset of the first byte that does not start a well-formed UTF-8 sequence (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), or `length` when there is none. Runs
// of ASCII go 32 bytes at a time: this costs a fraction of the parser's own check.
size_t firstInvalidUtf8(const char* text, size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        if (length - i >= 32) {
            uint64_t words[4];
            std::memcpy(words, s + i, 32);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                i += 32;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t size = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            size = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            size = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            size = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        if (length - i < size || s[i + 1] < low || s[i + 1] > high) return i;
        for (size_t k = 2; k < size; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return i;
        i += size;
    }
    return length;
}

// RapidJSON adds a number's negative exponent (read into an int, capped near its maximum) to
// the count of its fraction digits, also an int: an exponent of ten significant digits after
// "e-" can overflow that sum, which is undefined behaviour. Such a number is zero to any
// double, and no writer makes one; it is refused before the parse. Answers the offset of the
// "e" of the first one outside a string, or `length`. Cheap: only '-' bytes are looked at, and
// the string state is followed (once over the text) only up to the candidates found.
size_t firstOverlongNegativeExponent(const char* text, size_t length) {
    const char* end = text + length;
    const char* scanned = text;  // the string state below holds up to here
    bool inString = false;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '-', size_t(end - p)))); ++p) {
        if (p == text || (p[-1] != 'e' && p[-1] != 'E')) continue;
        const char* digits = p + 1;
        while (digits < end && *digits == '0') ++digits;
        const char* past = digits;
        while (past < end && *past >= '0' && *past <= '9' && past - digits < 10) ++past;
        if (past - digits < 10) continue;
        for (; scanned < p; ++scanned) {
            if (*scanned == '"')
                inString = !inString;
            else if (*scanned == '\\' && inString && scanned + 1 < p)
                ++scanned;
        }
        if (!inString) return size_t(p - 1 - text);
    }
    return length;
}

}  // namespace

std::string JsonReader::Error::describe() const { return message + " at offset " + std::to_string(offset); }

JsonReader::Error JsonReader::parse(const char* text, size_t length, rapidjson::Document& doc, const Limits& limits) {
    Error error;
    doc.SetNull();
    if (length > limits.maxBytes) {
        error.kind = Error::Kind::TooLarge;
        error.code = rapidjson::kParseErrorTermination;
        error.message = "text of " + std::to_string(length) + " bytes exceeds the limit of " +
                        std::to_string(limits.maxBytes) + " bytes";
        return error;
    }
    if (!text) text = "", length = 0;
    const size_t overlong = firstOverlongNegativeExponent(text, length);
    if (overlong < length) {
        error.kind = Error::Kind::Syntax;
        error.code = rapidjson::kParseErrorTermination;
        error.message = "number with an exponent of ten digits or more";
        error.offset = overlong;
        return error;
    }
    const unsigned maxDepth = std::min(limits.maxDepth, DEFAULT_MAX_DEPTH);
    rapidjson::Reader reader;
    DepthLimitedHandler handler(doc, maxDepth, text && escapesLowSurrogate(text, length));
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target) {
        (void)target;
        rapidjson::MemoryStream stream(text ? text : "", text ? length : 0);
        result = reader.Parse<kFlags>(stream, handler);
        return !result.IsError();
    };
    doc.Populate(generate);
    // The first fault in the text is the one reported: a syntax error before the first byte
    // that is not UTF-8, or else that byte.
    const size_t invalid = firstInvalidUtf8(text, text ? length : 0);
    if (!result.IsError() && invalid == length) return error;
    doc.SetNull();
    if (!result.IsError() || result.Offset() > invalid) {
        error.kind = Error::Kind::Syntax;
        error.code = rapidjson::kParseErrorStringInvalidEncoding;
        error.message = rapidjson::GetParseError_En(error.code);
        error.offset = invalid;
        return error;
    }
    error.offset = result.Offset();
    if (handler.tooDeep()) {
        error.kind = Error::Kind::TooDeep;
        error.code = rapidjson::kParseErrorTermination;
        error.message = "nesting deeper than " + std::to_string(maxDepth) + " levels";
    } else {
        error.kind = Error::Kind::Syntax;
        error.code = handler.numberTooBig()    ? rapidjson::kParseErrorNumberTooBig
                     : handler.loneSurrogate() ? rapidjson::kParseErrorStringUnicodeSurrogateInvalid
                                               : result.Code();
        error.message = rapidjson::GetParseError_En(error.code);
    }
    return error;
}

}  // namespace engine
