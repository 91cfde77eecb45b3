/*
 * Reads the text of a buy reply through a row of checks, each of which ends the reading early
 * through notBought with its reason for the log. Only an integer code in a JSON object gets as far
 * as deciding between purchase and refusal.
 */
#include "src/zone/ZoneReply.h"

#include "engine/base/JsonReader.h"
#include "src/common/MKSettings.h"

namespace {

// Leaves bought false and refusal 0, so a nonzero refusal means the server answered with a code,
// not that the reply was unreadable.
ZoneReply::Purchase notBought(std::string problem) {
    ZoneReply::Purchase purchase;
    purchase.problem = std::move(problem);
    return purchase;
}

}  // namespace

ZoneReply::Purchase ZoneReply::readPurchase(const std::string& reply) {
    // The reply codec reads a body that is not in it (a page, plain JSON) up to its first zero
    // byte: mostly nothing.
    if (reply.empty()) return notBought("an empty reply, or one not in the reply encoding");
    engine::JsonReader::Limits limits;
    limits.maxBytes = static_cast<size_t>(MKSettings::current().maxJsonBytes);
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(reply, limits);
    if (!parsed) return notBought("a reply that is not JSON (" + parsed.error().describe() + ")");
    const rapidjson::Document& document = parsed.value();
    if (!document.IsObject()) return notBought("a reply that is not a JSON object");
    auto code = document.FindMember("code");
    if (code == document.MemberEnd() || !code->value.IsInt()) return notBought("a reply without an integer code");
    Purchase purchase;
    // Code 0 gives bought true and an empty problem; code 7 gives refusal 7, bought false and
    // "refused (code 7)".
    purchase.refusal = code->value.GetInt();
    purchase.bought = purchase.refusal == 0;
    if (!purchase.bought) purchase.problem = "refused (code " + std::to_string(purchase.refusal) + ")";
    return purchase;
}
