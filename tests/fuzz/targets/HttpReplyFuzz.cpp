// The reply parse every API answer goes through: a text is a document or a refusal that leaves
// the caller's document as it was; a document never nests past the reader's limit.
#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/JsonReader.h"
#include "src/net/MKHttpProtocl.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

// Depth of a tree, walked with a stack of its own.
unsigned depthOf(const rapidjson::Value& root) {
    unsigned deepest = 0;
    std::vector<std::pair<const rapidjson::Value*, unsigned>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        if (v->IsArray()) {
            deepest = std::max(deepest, depth);
            for (const auto& e : v->GetArray()) stack.push_back({&e, depth + 1});
        } else if (v->IsObject()) {
            deepest = std::max(deepest, depth);
            for (const auto& m : v->GetObject()) stack.push_back({&m.value, depth + 1});
        }
    }
    return deepest;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    rapidjson::Document doc;
    doc.SetObject();
    doc.AddMember("kept", 7, doc.GetAllocator());
    const bool parsed = IDSSingleton<MKHttpProtocl>::GetInstance()->jsonParse(
        std::string(reinterpret_cast<const char*>(data), size), doc);
    if (!parsed) {
        fuzz::require(doc.IsObject() && doc.HasMember("kept") && doc["kept"] == 7, "a refusal leaves the document");
        return fuzz::Outcome::Refused;
    }
    fuzz::require(depthOf(doc) <= engine::JsonReader::DEFAULT_MAX_DEPTH, "nesting within the limit");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::replies(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(http_reply, run, seeds, regressions);
