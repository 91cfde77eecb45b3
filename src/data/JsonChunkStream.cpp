#include "src/data/JsonChunkStream.h"

#include <string_view>

void JsonChunkStream::Flush() {
    if (_size > 0 && _ok) _ok = _sink(std::string_view(_piece.data(), _size));
    _size = 0;
}
