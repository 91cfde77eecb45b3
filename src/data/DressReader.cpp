#include "src/data/DressReader.h"

#include <rapidjson/document.h>

#include <optional>

#include "engine/base/CheckedNumber.h"
#include "src/net/MKHttpClient.h"

namespace {

// The members a dress reads, in the order the server writes them: a reply's members are then
// matched on the first compare (the search starts after the last match).
enum class Kind { Int, Text, Discount, Packages };
struct Field {
    std::string_view name;
    Kind kind;
    int DressData::*integer;
    std::string DressData::*text;
};

const Field kFields[] = {
    {"pid", Kind::Int, &DressData::pid, nullptr},           {"pname", Kind::Text, nullptr, &DressData::pname},
    {"diamond", Kind::Int, &DressData::diamond, nullptr},   {"coin", Kind::Int, &DressData::coin, nullptr},
    {"lolipop", Kind::Int, &DressData::lolipop, nullptr},   {"discount", Kind::Discount, nullptr, nullptr},
    {"charm", Kind::Int, &DressData::charm, nullptr},       {"fid", Kind::Int, &DressData::fid, nullptr},
    {"iconUrl", Kind::Text, nullptr, &DressData::iconUrl},  {"resUrl", Kind::Text, nullptr, &DressData::resUrl},
    {"md5", Kind::Text, nullptr, &DressData::md5},          {"pdesc", Kind::Text, nullptr, &DressData::pdesc},
    {"forever", Kind::Int, &DressData::forever, nullptr},   {"saleIcon", Kind::Text, nullptr, &DressData::saleIcon},
    {"saleType", Kind::Int, &DressData::saleType, nullptr}, {"vtime", Kind::Int, &DressData::vtime, nullptr},
    {"packages", Kind::Packages, nullptr, nullptr},
};
constexpr size_t kFieldCount = sizeof kFields / sizeof *kFields;
static_assert(kFieldCount <= 32, "one bit a field");

// The field named `name`, searched from `from` on and round; kFieldCount when none.
size_t fieldNamed(std::string_view name, size_t from) {
    for (size_t k = 0; k < kFieldCount; ++k) {
        const size_t i = (from + k) % kFieldCount;
        if (kFields[i].name == name) return i;
    }
    return kFieldCount;
}

// `file` = `folder` + the text after the last "/" of `url`; "" for an empty url. Assigned in
// place, so a record filled again keeps its buffer.
void fileIn(const std::string& folder, const std::string& url, std::string& file) {
    file.clear();
    if (url.empty()) return;
    size_t slash = url.rfind('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    file.reserve(folder.size() + url.size() - name);
    file.append(folder).append(url, name, std::string::npos);
}

// Levels below the dress object's start: its members' values, a package list's elements, and
// the members of one package element.
constexpr unsigned kMembers = 1, kPackageElements = 2, kPackageMembers = 3;

}  // namespace

void DressReader::start() {
    _dress.reset();
    _depth = 0;
    _opened = false;
    _seen = 0;
    _nextField = 0;
    _field = kNoField;
    _inPackages = _inPackage = _propidNext = _propidSeen = false;
}

void DressReader::complete(const std::string& iconFolder) {
    _dress.pname = MKHttpClient::urlDecode(std::move(_dress.pname));
    fileIn(iconFolder, _dress.iconUrl, _dress.iconFile);
    fileIn(iconFolder, _dress.saleIcon, _dress.saleIconFile);
    _dress.updatePrice();
    _dress.pageIndex = -1;
}

template <typename Number>
void DressReader::number(Number value) {
    // The one reading of a number the tree's readers use, so both agree on every edge.
    const rapidjson::Value v(value);
    if (_depth == kMembers && _field != kNoField) {
        const Field& field = kFields[_field];
        if (field.kind == Kind::Int) _dress.*field.integer = engine::jsonInteger<int>(v).value_or(0);
        if (field.kind == Kind::Discount) _dress.discount = v.GetDouble();
    } else if (_depth == kPackageMembers && _inPackage && _propidNext) {
        // Only members that name a dress: anything else would try on dress 0.
        if (std::optional<int> id = engine::jsonInteger<int>(v)) _dress.packages.push_back(*id);
    }
    other();
}

void DressReader::onInt(int value) { number(value); }
void DressReader::onUint(unsigned value) { number(value); }
void DressReader::onInt64(int64_t value) { number(value); }
void DressReader::onUint64(uint64_t value) { number(value); }
void DressReader::onDouble(double value) { number(value); }

void DressReader::other() {
    if (_depth == kMembers) _field = kNoField;
    if (_depth == kPackageMembers) _propidNext = false;
}

void DressReader::onString(std::string_view text) {
    if (_depth == kMembers && _field != kNoField) {
        const Field& field = kFields[_field];
        if (field.kind == Kind::Text) (_dress.*field.text).assign(text.data(), text.size());
    }
    other();
}

void DressReader::onKey(std::string_view name) {
    if (_depth == kMembers) {
        _field = kNoField;
        const size_t i = fieldNamed(name, _nextField);
        if (i == kFieldCount) return;
        _nextField = i + 1;
        const uint32_t bit = 1u << i;
        if (_seen & bit) return;
        _seen |= bit;
        _field = i;
    } else if (_depth == kPackageMembers && _inPackage) {
        _propidNext = !_propidSeen && name == "propid";
        _propidSeen = _propidSeen || _propidNext;
    }
}

void DressReader::onStartObject() {
    if (_depth == 0) _opened = true;
    if (_depth == kPackageElements && _inPackages) {
        _inPackage = true;
        _propidNext = _propidSeen = false;
    }
    other();
    ++_depth;
}

void DressReader::onEndObject() {
    --_depth;
    if (_depth == kPackageElements) _inPackage = false;
}

void DressReader::onStartArray() {
    if (_depth == kMembers && _field != kNoField && kFields[_field].kind == Kind::Packages) _inPackages = true;
    other();
    ++_depth;
}

void DressReader::onEndArray() {
    --_depth;
    if (_depth == kMembers) _inPackages = false;
}
