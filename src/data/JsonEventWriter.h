#pragma once

#include <rapidjson/writer.h>

#include "engine/base/FileUtils.h"
#include "engine/base/JsonEvents.h"
#include "src/data/JsonChunkStream.h"

// Writes the events it hears as compact JSON to a file sink in pieces, so a text of megabytes
// is copied to a file as it is read, without a tree or a second text in memory. The output is
// what a writer of the parsed tree would write.
class JsonEventWriter : public engine::JsonEvents {
public:
    explicit JsonEventWriter(const engine::FileUtils::Sink& sink) : _stream(sink), _writer(_stream) {}

    // Hands over what is held; false when the sink refused a piece or the text is not whole.
    bool finish();

    void onNull() override { _writer.Null(); }
    void onBool(bool value) override { _writer.Bool(value); }
    void onInt(int value) override { _writer.Int(value); }
    void onUint(unsigned value) override { _writer.Uint(value); }
    void onInt64(int64_t value) override { _writer.Int64(value); }
    void onUint64(uint64_t value) override { _writer.Uint64(value); }
    void onDouble(double value) override { _writer.Double(value); }
    void onString(std::string_view text) override;
    void onKey(std::string_view name) override;
    void onStartObject() override { _writer.StartObject(); }
    void onEndObject() override { _writer.EndObject(); }
    void onStartArray() override { _writer.StartArray(); }
    void onEndArray() override { _writer.EndArray(); }

private:
    JsonChunkStream _stream;
    rapidjson::Writer<JsonChunkStream> _writer;
};
