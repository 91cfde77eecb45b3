#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// What a parse meets, in text order, for a reader that takes a text in one pass without a
// tree (JsonReader::read). Numbers come as the parser reads them: a non-negative integer that
// fits 32 bits as onUint, a negative one as onInt, wider ones as the 64-bit forms, the rest as
// onDouble (always finite). A key is the name of the member whose value comes next. The texts
// are valid only during the call. Events from a parse that then fails are not to be trusted:
// a reader acts on them only after a parse of the same text has succeeded.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;

    virtual void onNull() = 0;
    virtual void onBool(bool value) = 0;
    virtual void onInt(int value) = 0;
    virtual void onUint(unsigned value) = 0;
    virtual void onInt64(int64_t value) = 0;
    virtual void onUint64(uint64_t value) = 0;
    virtual void onDouble(double value) = 0;
    virtual void onString(std::string_view text) = 0;
    virtual void onKey(std::string_view name) = 0;
    virtual void onStartObject() = 0;
    virtual void onEndObject() = 0;
    virtual void onStartArray() = 0;
    virtual void onEndArray() = 0;
};

}  // namespace engine
