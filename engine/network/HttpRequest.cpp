/*
 * Keeps an own copy of the body bytes; null or zero size empties it.
 */
#include "engine/network/HttpRequest.h"

namespace engine {

void HttpRequest::setRequestData(const char* data, size_t size) {
    if (data == nullptr || size == 0) {
        _data.clear();
        return;
    }
    _data.assign(data, data + size);
}

}  // namespace engine
