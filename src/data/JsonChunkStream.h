#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/FileUtils.h"

// A RapidJSON output stream that hands its bytes to a file sink in pieces of a fixed size, so a
// tree of megabytes is written without a text of the same size in memory.
class JsonChunkStream {
public:
    using Ch = char;
    static constexpr size_t kPieceBytes = 64 * 1024;

    explicit JsonChunkStream(const engine::FileUtils::Sink& sink) : _sink(sink) {}

    void Put(char c) {
        _piece[_size++] = c;
        if (_size == kPieceBytes) Flush();
    }
    // Hands over what is held; after a failed piece nothing more is handed over.
    void Flush();
    // False when the sink refused a piece.
    bool ok() const { return _ok; }

private:
    const engine::FileUtils::Sink& _sink;
    std::vector<char> _piece = std::vector<char>(kPieceBytes);
    size_t _size = 0;
    bool _ok = true;
};
