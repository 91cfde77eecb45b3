// The dress-up zone's reading of a buy reply (ZoneReply::refusalCode): a refusal is only ever
// reported for a JSON object whose integer "code" is that number and not 0.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "src/zone/ZoneReply.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int code = ZoneReply::refusalCode(text);
    fuzz::require(ZoneReply::refusalCode(text) == code, "the same reply reads the same");
    if (code == 0) return fuzz::Outcome::Refused;
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    fuzz::require(!document.HasParseError() && document.IsObject(), "a refusal is a JSON object");
    fuzz::require(document.HasMember("code") && document["code"].IsInt() && document["code"].GetInt() == code,
                  "a refusal carries its integer code");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() {
    return {
        {"refused", "{\"code\":4,\"msg\":\"not%20enough\"}"},
        {"bought", "{\"code\":0,\"userShows\":[]}"},
        {"code-as-text", "{\"code\":\"4\"}"},
        {"negative", "{\"code\":-2}"},
        {"not-json", "garbage"},
    };
}
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(zone_reply, run, seeds, regressions);
