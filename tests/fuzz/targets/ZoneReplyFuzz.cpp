// The dress-up zone's reading of a buy reply (ZoneReply::readPurchase): a purchase only for a
// JSON object whose "code" is the integer 0, a refusal only for one whose integer code is that
// number, and every other reply says why it is none.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "src/zone/ZoneReply.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ZoneReply::Purchase purchase = ZoneReply::readPurchase(text);
    const ZoneReply::Purchase again = ZoneReply::readPurchase(text);
    fuzz::require(again.bought == purchase.bought && again.refusal == purchase.refusal,
                  "the same reply reads the same");
    fuzz::require(purchase.bought == purchase.problem.empty(), "a reply is a purchase or says why not");
    fuzz::require(!(purchase.bought && purchase.refusal), "a purchase is no refusal");
    if (!purchase.bought && !purchase.refusal) return fuzz::Outcome::Refused;
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    fuzz::require(!document.HasParseError() && document.IsObject(), "a purchase or a refusal is a JSON object");
    fuzz::require(
        document.HasMember("code") && document["code"].IsInt() && document["code"].GetInt() == purchase.refusal,
        "it carries its integer code");
    return purchase.bought ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

std::vector<fuzz::Sample> seeds() {
    return {
        {"refused", "{\"code\":4,\"msg\":\"not%20enough\"}"},
        {"bought", "{\"code\":0,\"userShows\":[]}"},
        {"code-as-text", "{\"code\":\"4\"}"},
        {"negative", "{\"code\":-2}"},
        {"not-json", "garbage"},
        {"code-as-text-zero", "{\"code\":\"0\"}"},
        {"array", "[1,2]"},
        {"empty", ""},
        {"html", "<html><body>busy</body></html>"},
    };
}
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(zone_reply, run, seeds, regressions);
