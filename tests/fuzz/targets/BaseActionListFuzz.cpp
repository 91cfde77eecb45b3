// The base-action list, as its reply and its saved copy are read: the guarded reader, then the
// shape the bootstrap walks ("data" array; elements with an int "bacid" and text "md5" and
// "reskey"). MKHttpBaseAction's public entry starts a download job per listed package, so it is
// not driven here; its parse and walk are. Whatever parsed must write back whole and parse
// again: a list that did not once truncated the saved copy for good.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <string>

#include "engine/base/CheckedNumber.h"
#include "engine/base/JsonReader.h"
#include "src/common/MKSettings.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

std::string text(const rapidjson::Value& v, const char* key) {
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                       : std::string();
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    engine::JsonReader::Limits limits;
    limits.maxBytes = static_cast<size_t>(MKSettings::current().maxJsonBytes);
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(reinterpret_cast<const char*>(data), size, limits);
    if (!parsed) return fuzz::Outcome::Refused;
    const rapidjson::Document& list = parsed.value();

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    fuzz::require(list.Accept(writer), "a parsed list writes back whole");
    fuzz::require(engine::JsonReader::parse(buffer.GetString(), buffer.GetSize(), limits).ok(),
                  "what was written parses again");

    if (!list.IsObject()) return fuzz::Outcome::Refused;
    auto items = list.FindMember("data");
    if (items == list.MemberEnd() || !items->value.IsArray()) return fuzz::Outcome::Refused;
    std::map<int, std::string> packages;
    for (const auto& element : items->value.GetArray()) {
        if (!element.IsObject()) continue;
        auto id = element.FindMember("bacid");
        if (id == element.MemberEnd()) continue;
        const auto bacid = engine::jsonInteger<int>(id->value, engine::Fraction::Refuse);
        if (!bacid) continue;
        packages[*bacid] = text(element, "md5") + text(element, "reskey");
    }
    fuzz::require(packages.size() <= items->value.Size(), "one package per element at most");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::baseActionLists(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(base_action_list, run, seeds, regressions);
