/*
 * Keeps the injected faults, at most one per path prefix, under one mutex. take() picks the fault
 * for a request and uses up its count; wrongMd5() only looks.
 */
#include "devserver/DevFaults.h"

void DevFaults::set(const DevFault& fault) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (DevFault& f : _faults) {
        if (f.prefix == fault.prefix) {
            // The whole entry is replaced, so its remaining count starts anew.
            f = fault;
            return;
        }
    }
    _faults.push_back(fault);
}

void DevFaults::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _faults.clear();
}

bool DevFaults::take(const std::string& path, DevFault& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    DevFault* best = nullptr;
    for (DevFault& f : _faults) {
        if (f.times == 0 || !f.affectsRequests() || path.compare(0, f.prefix.size(), f.prefix) != 0) continue;
        // The longest prefix wins: "/comm/a" beats "/comm/".
        if (!best || f.prefix.size() > best->prefix.size()) best = &f;
    }
    if (!best) return false;
    // A negative count is unlimited and stays as it is.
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
