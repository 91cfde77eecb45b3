#include "src/data/JsonEventWriter.h"

void JsonEventWriter::onString(std::string_view text) {
    _writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void JsonEventWriter::onKey(std::string_view name) {
    _writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

bool JsonEventWriter::finish() {
    _stream.Flush();
    return _stream.ok() && _writer.IsComplete();
}
