#include "engine/base/JsonReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

// Forwards every event to the document and refuses to open a container past the limit.
class DepthLimitedHandler {
public:
    DepthLimitedHandler(rapidjson::Document& doc, unsigned maxDepth) : _doc(doc), _maxDepth(maxDepth) {}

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
    unsigned _depth = 0;
    bool _tooDeep = false;
    bool _numberTooBig = false;
    bool _loneSurrogate = false;
};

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
    rapidjson::Reader reader;
    DepthLimitedHandler handler(doc, limits.maxDepth);
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target) {
        (void)target;
        rapidjson::MemoryStream stream(text ? text : "", text ? length : 0);
        result = reader.Parse<kFlags>(stream, handler);
        return !result.IsError();
    };
    doc.Populate(generate);
    if (!result.IsError()) return error;
    doc.SetNull();
    error.offset = result.Offset();
    if (handler.tooDeep()) {
        error.kind = Error::Kind::TooDeep;
        error.code = rapidjson::kParseErrorTermination;
        error.message = "nesting deeper than " + std::to_string(limits.maxDepth) + " levels";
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
