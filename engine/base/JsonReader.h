#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

#include "engine/base/JsonEvents.h"
#include "engine/base/Result.h"

namespace engine {

// The one way in for JSON from outside (replies, saved lists, downloaded files): a size cap, a
// nesting limit far above any real file, and encoding validation (well-formed UTF-8, and no
// escaped lone surrogate, whose decoded bytes are not). The parse descends one level per open
// container and stops at the limit, so a hostile text cannot exhaust the stack of the parse or
// of whoever walks the tree; a number that overflows to infinity is refused like the ones
// RapidJSON refuses itself, so every tree can be written back as JSON.
class JsonReader {
public:
    static constexpr size_t DEFAULT_MAX_BYTES = 8u * 1024u * 1024u;
    static constexpr unsigned DEFAULT_MAX_DEPTH = 512;

    struct Limits {
        size_t maxBytes = DEFAULT_MAX_BYTES;
        unsigned maxDepth = DEFAULT_MAX_DEPTH;  // at most DEFAULT_MAX_DEPTH: the parse recurses per level
    };

    // Why a parse failed. `message` is RapidJSON's English text for `code`, or our own for the
    // two limits; `offset` is the byte where the parse stopped (0 for an oversized text).
    struct Error {
        enum class Kind { None, Syntax, TooLarge, TooDeep };
        Kind kind = Kind::None;
        rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
        std::string message;
        size_t offset = 0;

        explicit operator bool() const { return kind != Kind::None; }
        // "<message> at offset <n>", for log lines that give both.
        std::string describe() const;
    };

    using Parsed = Result<rapidjson::Document, Error>;

    // The document of `length` bytes at `text`, whole, or the error saying why there is none
    // (never a partial tree).
    static Parsed parse(const char* text, size_t length, const Limits& limits);
    static Parsed parse(const char* text, size_t length) { return parse(text, length, Limits()); }
    static Parsed parse(const std::string& text, const Limits& limits) {
        return parse(text.data(), text.size(), limits);
    }
    static Parsed parse(const std::string& text) { return parse(text.data(), text.size(), Limits()); }

    // The same checks without a tree: every event of the parse goes to `events` as it is met, so
    // a reply of megabytes costs no copy of itself. Answers the same error `parse` would; when
    // it is not empty the events seen are to be dropped (the fault may lie after them).
    static Error read(const char* text, size_t length, const Limits& limits, JsonEvents& events);

    // The events a parse of the text of `value` would give, from the tree (numbers in the tree's
    // own forms: an integer that fits `int` as onInt).
    static void replay(const rapidjson::Value& value, JsonEvents& events);

private:
    static Error parseInto(const char* text, size_t length, rapidjson::Document& doc, const Limits& limits);
};

}  // namespace engine
