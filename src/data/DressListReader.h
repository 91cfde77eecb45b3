#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/JsonEvents.h"
#include "src/data/DressData.h"
#include "src/data/DressReader.h"

// A dress-list reply read in one pass, without a tree: its outline (whether the first "result"
// member of the top-level object is an array, how many elements it has, and the first
// "iconPath" and "resPath" members when they are texts) and, when given a sink, one record per
// object element, made as DressReader makes it. Elements that are not objects are skipped with
// a log line. Every event may also go on to another reader (a writer of the same text).
class DressListReader : public engine::JsonEvents {
public:
    // Called for each record, in list order; it may keep the record's buffers by swapping.
    using Sink = std::function<void(DressData& dress)>;

    // Only the outline.
    DressListReader() = default;
    // The outline and the records, their icon files under `iconFolder`; every event goes on to
    // `alsoTo` when it is not null.
    DressListReader(std::string iconFolder, Sink sink, engine::JsonEvents* alsoTo);

    bool hasList() const { return _hasList; }
    size_t listSize() const { return _listSize; }
    const std::string& iconPath() const { return _iconPath; }
    const std::string& resPath() const { return _resPath; }

    void onNull() override;
    void onBool(bool value) override;
    void onInt(int value) override;
    void onUint(unsigned value) override;
    void onInt64(int64_t value) override;
    void onUint64(uint64_t value) override;
    void onDouble(double value) override;
    void onString(std::string_view text) override;
    void onKey(std::string_view name) override;
    void onStartObject() override;
    void onEndObject() override;
    void onStartArray() override;
    void onEndArray() override;

private:
    // Which top-level member's value comes next (first members of their name only).
    enum class Top { Other, Result, IconPath, ResPath };

    // An object starting here is a dress to read: records are made and it is a list element.
    bool startsDress();
    // A value event outside a dress, at the top-level object's or the list's level.
    void value(bool isObject, bool isArray, const std::string_view* text);
    template <class Event>
    void scalar(Event event, const std::string_view* text = nullptr);

    std::string _iconFolder;
    Sink _sink;
    engine::JsonEvents* _also = nullptr;

    DressData _dress;
    DressReader _dressReader{_dress};
    bool _inDress = false;

    unsigned _depth = 0;
    Top _next = Top::Other;
    bool _resultSeen = false, _iconPathSeen = false, _resPathSeen = false;
    bool _hasList = false;
    bool _inList = false;
    size_t _listSize = 0;
    std::string _iconPath, _resPath;
};
