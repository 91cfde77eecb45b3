#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/JsonEvents.h"
#include "src/data/DressData.h"

// One dress object of a reply, read from its events into a record: the members the record
// reads, each by type (a member of another type reads as absent), the first of two members of
// one name counting; then the derived members. The events start with the object's own start;
// every later event until its end belongs to it.
class DressReader : public engine::JsonEvents {
public:
    // Fills `dress`, which must outlive the reader.
    explicit DressReader(DressData& dress) : _dress(dress) {}

    // Empties the record (its buffers kept) for the events of a new dress.
    void start();
    // Whether the object opened by the first event has closed.
    bool closed() const { return _opened && _depth == 0; }
    // The derived members: the decoded name, the icon files under `iconFolder`, the price, no page.
    void complete(const std::string& iconFolder);

    void onNull() override { other(); }
    void onBool(bool) override { other(); }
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

    // The field whose member the events name; kNoField when none of the record's.
    static constexpr size_t kNoField = SIZE_MAX;

private:
    // The value events of the members read, and of the package list's members.
    template <typename Number>
    void number(Number value);
    void other();

    DressData& _dress;
    unsigned _depth = 0;
    bool _opened = false;
    uint32_t _seen = 0;        // one bit per field met
    size_t _nextField = 0;     // where the search for the next member's field starts
    size_t _field = kNoField;  // the field whose value comes next, at the dress's own level
    bool _inPackages = false;  // inside the "packages" list (its elements one level down)
    bool _inPackage = false;   // inside an object element of that list
    bool _propidNext = false;  // the package member's first "propid" comes next
    bool _propidSeen = false;
};
