#include "src/data/DressListReader.h"

#include <utility>

#include "engine/base/Log.h"

namespace {

// Levels of the reply: the top-level object's members, and the list's elements.
constexpr unsigned kTop = 1, kElements = 2;

}  // namespace

DressListReader::DressListReader(std::string iconFolder, Sink sink, engine::JsonEvents* alsoTo)
    : _iconFolder(std::move(iconFolder)), _sink(std::move(sink)), _also(alsoTo) {}

bool DressListReader::startsDress() {
    if (!_sink || !_inList || _depth != kElements) return false;
    _dressReader.start();
    _inDress = true;
    ++_listSize;
    return true;
}

void DressListReader::value(bool isObject, bool isArray, const std::string_view* text) {
    if (_depth == kTop) {
        const Top next = std::exchange(_next, Top::Other);
        if (next == Top::Result && isArray) _hasList = _inList = true;
        if (next == Top::IconPath && text) _iconPath.assign(text->data(), text->size());
        if (next == Top::ResPath && text) _resPath.assign(text->data(), text->size());
    } else if (_depth == kElements && _inList) {
        ++_listSize;
        if (!isObject && _sink) engine::log("dress list: an element is not an object, skipped");
    }
}

// A value without members goes on to the writer, then to the dress being read or else to the
// outline.
template <class Event>
void DressListReader::scalar(Event event, const std::string_view* text) {
    if (_also) event(*_also);
    if (_inDress) return event(_dressReader);
    value(false, false, text);
}

void DressListReader::onNull() {
    scalar([](engine::JsonEvents& e) { e.onNull(); });
}
void DressListReader::onBool(bool v) {
    scalar([v](engine::JsonEvents& e) { e.onBool(v); });
}
void DressListReader::onInt(int v) {
    scalar([v](engine::JsonEvents& e) { e.onInt(v); });
}
void DressListReader::onUint(unsigned v) {
    scalar([v](engine::JsonEvents& e) { e.onUint(v); });
}
void DressListReader::onInt64(int64_t v) {
    scalar([v](engine::JsonEvents& e) { e.onInt64(v); });
}
void DressListReader::onUint64(uint64_t v) {
    scalar([v](engine::JsonEvents& e) { e.onUint64(v); });
}
void DressListReader::onDouble(double v) {
    scalar([v](engine::JsonEvents& e) { e.onDouble(v); });
}
void DressListReader::onString(std::string_view text) {
    scalar([text](engine::JsonEvents& e) { e.onString(text); }, &text);
}

void DressListReader::onKey(std::string_view name) {
    if (_also) _also->onKey(name);
    if (_inDress) return _dressReader.onKey(name);
    if (_depth != kTop) return;
    // The first member of each name counts, as a lookup by name in a tree finds it.
    auto first = [&name](std::string_view wanted, bool& seen) {
        if (seen || name != wanted) return false;
        return seen = true;
    };
    _next = first("result", _resultSeen)       ? Top::Result
            : first("iconPath", _iconPathSeen) ? Top::IconPath
            : first("resPath", _resPathSeen)   ? Top::ResPath
                                               : Top::Other;
}

void DressListReader::onStartObject() {
    if (_also) _also->onStartObject();
    if (_inDress || startsDress()) return _dressReader.onStartObject();
    value(true, false, nullptr);
    ++_depth;
}

void DressListReader::onEndObject() {
    if (_also) _also->onEndObject();
    if (!_inDress) {
        --_depth;
        return;
    }
    _dressReader.onEndObject();
    if (!_dressReader.closed()) return;
    _inDress = false;
    _dressReader.complete(_iconFolder);
    _sink(_dress);
}

void DressListReader::onStartArray() {
    if (_also) _also->onStartArray();
    if (_inDress) return _dressReader.onStartArray();
    value(false, true, nullptr);
    ++_depth;
}

void DressListReader::onEndArray() {
    if (_also) _also->onEndArray();
    if (_inDress) return _dressReader.onEndArray();
    --_depth;
    if (_depth == kTop) _inList = false;
}
