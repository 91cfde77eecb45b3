/*
 * Finds the refusal code by testing parse, object, member and integer type in turn, each test
 * guarding the next; {"code":-2} gives -2, while {"code":"-2"} gives 0.
 */
#include "src/zone/ZoneReply.h"

#include "engine/base/JsonReader.h"
#include "src/common/MKSettings.h"

int ZoneReply::refusalCode(const std::string& reply) {
    engine::JsonReader::Limits limits;
    limits.maxBytes = static_cast<size_t>(MKSettings::current().maxJsonBytes);
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(reply, limits);
    if (!parsed) return 0;
    const rapidjson::Document& document = parsed.value();
    if (!document.IsObject()) return 0;
    auto code = document.FindMember("code");
    if (code == document.MemberEnd() || !code->value.IsInt()) return 0;
    return code->value.GetInt();
}
