#include "engine/base/JsonReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The recursive parse: the handler refuses the container past the limit before the parser
// descends into it, so recursion stays within maxDepth levels, and it costs a fifth less than
// RapidJSON's iterative parse. Encoding is checked by TextScanner, faster than the flag.
constexpr unsigned kFlags = rapidjson::kParseDefaultFlags;

// Forwards every event to its target (a document, or a reader's events) and refuses to open a
// container past the limit.
template <class Target>
class DepthLimitedHandler {
public:
    DepthLimitedHandler(Target& target, unsigned maxDepth, bool checkSurrogates)
        : _doc(target), _maxDepth(maxDepth), _checkSurrogates(checkSurrogates) {}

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

    Target& _doc;
    unsigned _maxDepth;
    bool _checkSurrogates;
    unsigned _depth = 0;
    bool _tooDeep = false;
    bool _numberTooBig = false;
    bool _loneSurrogate = false;
};

// A reader's events in the shape of a RapidJSON handler. Events cannot stop the parse.
class EventsTarget {
public:
    explicit EventsTarget(JsonEvents& events) : _events(events) {}

    bool Null() { return _events.onNull(), true; }
    bool Bool(bool b) { return _events.onBool(b), true; }
    bool Int(int i) { return _events.onInt(i), true; }
    bool Uint(unsigned i) { return _events.onUint(i), true; }
    bool Int64(int64_t i) { return _events.onInt64(i), true; }
    bool Uint64(uint64_t i) { return _events.onUint64(i), true; }
    bool Double(double d) { return _events.onDouble(d), true; }
    // Not asked for by the flags the parse runs with.
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* s, rapidjson::SizeType n, bool) { return _events.onString(std::string_view(s, n)), true; }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return _events.onKey(std::string_view(s, n)), true; }
    bool StartObject() { return _events.onStartObject(), true; }
    bool EndObject(rapidjson::SizeType) { return _events.onEndObject(), true; }
    bool StartArray() { return _events.onStartArray(), true; }
    bool EndArray(rapidjson::SizeType) { return _events.onEndArray(), true; }

private:
    JsonEvents& _events;
};

// What one pass over the raw text finds before the parse (the three checks used to be three
// passes; one costs a third as much on a large reply):
// - `invalidUtf8`: offset of the first byte that does not start a well-formed UTF-8 sequence
//   (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF), or the length;
// - `escapesLowSurrogate`: whether an escape from \udc00 to \udfff occurs: only then can a
//   decoded string hold a lone surrogate, so only then are strings looked at;
// - `overlongExponent`: offset of the "e" of the first number outside a string whose negative
//   exponent has ten significant digits or more, or the length. RapidJSON adds such an exponent
//   (read into an int, capped near its maximum) to the count of fraction digits, also an int:
//   the sum can overflow, which is undefined behaviour. The number is zero to any double and no
//   writer makes one, so it is refused before the parse.
struct TextScan {
    size_t invalidUtf8;
    bool escapesLowSurrogate = false;
    size_t overlongExponent;
};

class TextScanner {
public:
    TextScanner(const char* text, size_t length)
        : _s(reinterpret_cast<const unsigned char*>(text)), _n(length), _scanned(_s) {
        _scan.invalidUtf8 = length;
        _scan.overlongExponent = length;
    }

    TextScan run() {
        size_t i = 0;
        while (i < _n && _scan.overlongExponent == _n) {
            // Blocks without a byte past ASCII, a '-' or a '\\' (nearly all of a text) are
            // skipped whole.
            const size_t skipped = plainBytes(i);
            i += skipped;
            if (i >= _n) break;
            i = special(i);
        }
        return _scan;
    }

private:
    // How many bytes from `i` on are neither past ASCII nor '-' nor '\\'.
    size_t plainBytes(size_t i) const {
        size_t k = i;
#if defined(__SSE2__)
        // A '-' matters only after an "e" or "E": the byte before each is compared too, so the
        // minus signs of plain negative numbers do not stop the scan.
        const __m128i dash = _mm_set1_epi8('-'), backslash = _mm_set1_epi8('\\');
        const __m128i lowerE = _mm_set1_epi8('e'), upperE = _mm_set1_epi8('E');
        if (k == 0 && _n > 0) {
            if (_s[0] >= 0x80 || _s[0] == '\\') return 0;
            k = 1;
        }
        while (_n - k >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_s + k));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_s + k - 1));
            const __m128i exponentSign = _mm_and_si128(
                _mm_cmpeq_epi8(v, dash), _mm_or_si128(_mm_cmpeq_epi8(before, lowerE), _mm_cmpeq_epi8(before, upperE)));
            const unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_or_si128(v, _mm_or_si128(exponentSign, _mm_cmpeq_epi8(v, backslash)))));
            if (mask) return k - i + size_t(__builtin_ctz(mask));
            k += 16;
        }
#endif
        while (k < _n && _s[k] < 0x80 && _s[k] != '\\' && !(_s[k] == '-' && k > 0 && (_s[k - 1] | 0x20) == 'e')) ++k;
        return k - i;
    }

    // Looks at the special byte at `i`; answers where plain bytes may start again.
    size_t special(size_t i) {
        const unsigned char c = _s[i];
        if (c >= 0x80) return utf8(i);
        if (c == '\\') {
            if (_n - i >= 4 && _s[i + 1] == 'u' && (_s[i + 2] == 'd' || _s[i + 2] == 'D') &&
                ((_s[i + 3] >= 'c' && _s[i + 3] <= 'f') || (_s[i + 3] >= 'C' && _s[i + 3] <= 'F')))
                _scan.escapesLowSurrogate = true;
            // An escaped backslash is skipped whole, so that its second half starts nothing.
            return i + (_n - i >= 2 && _s[i + 1] == '\\' ? 2 : 1);
        }
        exponent(i);
        return i + 1;
    }

    // The sequence starting at `i`: its end when well formed; else the first fault is noted and
    // the byte is passed over.
    size_t utf8(size_t i) {
        const unsigned char c = _s[i];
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
        }
        bool ok = size > 0 && _n - i >= size && _s[i + 1] >= low && _s[i + 1] <= high;
        for (size_t k = 2; ok && k < size; ++k) ok = (_s[i + k] & 0xC0) == 0x80;
        if (ok) return i + size;
        if (_scan.invalidUtf8 == _n) _scan.invalidUtf8 = i;
        return i + 1;
    }

    // A '-' at `i`: notes an overlong negative exponent that stands outside a string.
    void exponent(size_t i) {
        if (i == 0 || (_s[i - 1] != 'e' && _s[i - 1] != 'E')) return;
        size_t digits = i + 1;
        while (digits < _n && _s[digits] == '0') ++digits;
        size_t past = digits;
        while (past < _n && _s[past] >= '0' && _s[past] <= '9' && past - digits < 10) ++past;
        if (past - digits < 10) return;
        // The string state is followed (once over the text) only up to such candidates.
        const unsigned char* p = _s + i;
        for (; _scanned < p; ++_scanned) {
            if (*_scanned == '"')
                _inString = !_inString;
            else if (*_scanned == '\\' && _inString && _scanned + 1 < p)
                ++_scanned;
        }
        if (!_inString) _scan.overlongExponent = i - 1;
    }

    const unsigned char* _s;
    size_t _n;
    const unsigned char* _scanned;  // the string state holds up to here
    bool _inString = false;
    TextScan _scan;
};

// The checks around one parse of `text` into `target`: the size cap, the scan of the raw
// text, the depth limit, and which fault is reported when there are several. `parse` runs the
// RapidJSON reader with the handler it is given and answers its result.
template <class Target, class Parse>
JsonReader::Error guardedParse(const char* text, size_t length, const JsonReader::Limits& limits, Target& target,
                               Parse parse) {
    using Error = JsonReader::Error;
    Error error;
    if (length > limits.maxBytes) {
        error.kind = Error::Kind::TooLarge;
        error.code = rapidjson::kParseErrorTermination;
        error.message = "text of " + std::to_string(length) + " bytes exceeds the limit of " +
                        std::to_string(limits.maxBytes) + " bytes";
        return error;
    }
    if (!text) text = "", length = 0;
    const TextScan scan = TextScanner(text, length).run();
    const size_t overlong = scan.overlongExponent;
    if (overlong < length) {
        error.kind = Error::Kind::Syntax;
        error.code = rapidjson::kParseErrorTermination;
        error.message = "number with an exponent of ten digits or more";
        error.offset = overlong;
        return error;
    }
    const unsigned maxDepth = std::min(limits.maxDepth, JsonReader::DEFAULT_MAX_DEPTH);
    DepthLimitedHandler<Target> handler(target, maxDepth, scan.escapesLowSurrogate);
    const rapidjson::ParseResult result = parse(text, length, handler);
    // The first fault in the text is the one reported: a syntax error before the first byte
    // that is not UTF-8, or else that byte.
    const size_t invalid = scan.invalidUtf8;
    if (!result.IsError() && invalid == length) return error;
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

}  // namespace

std::string JsonReader::Error::describe() const { return message + " at offset " + std::to_string(offset); }

JsonReader::Parsed JsonReader::parse(const char* text, size_t length, const Limits& limits) {
    rapidjson::Document doc;
    Error error = parseInto(text, length, doc, limits);
    if (error) return Parsed::failure(std::move(error));
    return Parsed(std::move(doc));
}

JsonReader::Error JsonReader::parseInto(const char* text, size_t length, rapidjson::Document& doc,
                                        const Limits& limits) {
    doc.SetNull();
    auto parse = [&doc](const char* bytes, size_t size, DepthLimitedHandler<rapidjson::Document>& handler) {
        rapidjson::Reader reader;
        rapidjson::ParseResult result;
        auto generate = [&](rapidjson::Document&) {
            rapidjson::MemoryStream stream(bytes, size);
            result = reader.Parse<kFlags>(stream, handler);
            return !result.IsError();
        };
        doc.Populate(generate);
        return result;
    };
    Error error = guardedParse(text, length, limits, doc, parse);
    if (error) doc.SetNull();
    return error;
}

JsonReader::Error JsonReader::read(const char* text, size_t length, const Limits& limits, JsonEvents& events) {
    EventsTarget target(events);
    auto parse = [](const char* bytes, size_t size, DepthLimitedHandler<EventsTarget>& handler) {
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(bytes, size);
        return reader.Parse<kFlags>(stream, handler);
    };
    return guardedParse(text, length, limits, target, parse);
}

void JsonReader::replay(const rapidjson::Value& value, JsonEvents& events) {
    EventsTarget target(events);
    value.Accept(target);
}

}  // namespace engine
