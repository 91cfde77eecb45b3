#include "src/data/ReplyJson.h"

#include "engine/base/CheckedNumber.h"
#include "src/common/MKSettings.h"

namespace replyjson {

namespace {

const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    // FindMember asserts on a value that is not an object, so this test must come first.
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

engine::JsonReader::Limits limits() {
    engine::JsonReader::Limits limits;
    long long cap = MKSettings::current().maxJsonBytes;
    limits.maxBytes = cap > 0 ? static_cast<size_t>(cap) : 0;
    return limits;
}

}  // namespace

engine::JsonReader::Error parse(const std::string& text, rapidjson::Document& document) {
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(text, limits());
    if (!parsed) {
        document.SetNull();
        return parsed.error();
    }
    document = std::move(parsed).value();
    return engine::JsonReader::Error();
}

engine::JsonReader::Error read(const std::string& text, engine::JsonEvents& events) {
    return engine::JsonReader::read(text.data(), text.size(), limits(), events);
}

const rapidjson::Value* objectMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    return value && value->IsObject() ? value : nullptr;
}

const rapidjson::Value* arrayMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    return value && value->IsArray() ? value : nullptr;
}

int intMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    if (!value) return 0;
    return engine::jsonInteger<int>(*value).value_or(0);
}

double numberMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    return value && value->IsNumber() ? value->GetDouble() : 0.0;
}

std::string stringMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    if (!value || !value->IsString()) return std::string();
    // The explicit length keeps text after a zero byte, where a plain C string would end.
    return std::string(value->GetString(), value->GetStringLength());
}

}  // namespace replyjson
