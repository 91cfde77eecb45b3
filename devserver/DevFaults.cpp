#include "devserver/DevFaults.h"

void DevFaults::set(const DevFault& fault) {
    std::lock_guard<std::mutex> lock(_mutex);
    DevFault numbered = fault;
    numbered.id = ++_lastId;
    for (DevFault& f : _faults) {
        if (f.prefix == fault.prefix && f.query == fault.query) {
            f = numbered;
            return;
        }
    }
    _faults.push_back(numbered);
}

unsigned long DevFaults::remove(const std::string& prefix, const std::string& query) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        if (it->prefix != prefix || it->query != query) continue;
        const unsigned long id = it->id;
        _faults.erase(it);
        return id;
    }
    return 0;
}

void DevFaults::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _faults.clear();
}

bool DevFaults::take(const std::string& path, const std::string& query, DevFault& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    DevFault* best = nullptr;
    for (DevFault& f : _faults) {
        if (f.times == 0 || !f.affectsRequests() || path.compare(0, f.prefix.size(), f.prefix) != 0) continue;
        if (!f.query.empty() && query.find(f.query) == std::string::npos) continue;
        const bool longer = best && f.prefix.size() > best->prefix.size();
        const bool asLongWithQuery =
            best && f.prefix.size() == best->prefix.size() && !f.query.empty() && best->query.empty();
        if (!best || longer || asLongWithQuery) best = &f;
    }
    if (!best) return false;
    if (best->times > 0) --best->times;
    out = *best;
    return true;
}

bool DevFaults::wrongMd5(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const DevFault& f : _faults) {
        if (f.wrongMd5 && f.times != 0 && path.compare(0, f.prefix.size(), f.prefix) == 0) return true;
    }
    return false;
}
